/*
 * Checks when a kept value is read again, by playing short scripts of steps against a source that
 * counts its reads. Each script mixes asking, announcing a change and ending the watch, and the
 * numbers handed out show which asks caused a read. A value may be reused only while a working
 * watch could report a change; otherwise each ask reads.
 */
#include "platform/ReadUntilChange.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/platform/ManualInterfaceWatch.h"

namespace oskavel {
namespace {

// A source whose every read gives a new answer, so a kept one shows.
struct CountingSource {
  int reads = 0;
  int read() { return ++reads; }
};

enum class Step { ask, change, stopWatching };

// Without a watch the reader gets a null pointer, and `watching` then makes no difference to the
// result.
struct Case {
  std::string name;
  bool hasWatch;
  bool watching;
  std::vector<Step> steps;
  std::vector<int> answers;  // what each ask gives, in order
};

// GoogleTest finds this by its name and the argument's type, and prints the case's name in place
// of its raw bytes.
void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

class ReadUntilChangeTest : public ::testing::TestWithParam<Case> {};

TEST_P(ReadUntilChangeTest, ReadsAgainOnlyAfterAChange) {
  const Case& c = GetParam();
  ManualInterfaceWatch watch(c.watching);
  CountingSource source;
  // The reader is declared last, so the watch and the source it refers to outlive it.
  ReadUntilChange<int> kept(c.hasWatch ? &watch : nullptr, [&] { return source.read(); });
  std::vector<int> answers;
  for (Step step : c.steps) {
    switch (step) {
      case Step::ask:
        answers.push_back(kept.get());
        break;
      case Step::change:
        watch.change();
        break;
      case Step::stopWatching:
        watch.stopWatching();
        break;
    }
  }
  EXPECT_EQ(answers, c.answers);
}

using S = Step;
// The second case, traced: the first ask reads 1; after a change the next ask reads 2 and the one
// after reuses it; two changes in a row cost a single read, which gives 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadUntilChangeTest,
    ::testing::Values(
        Case{"KeptWhileNothingChanges", true, true, {S::ask, S::ask, S::ask}, {1, 1, 1}},
        Case{"ReadOnceAfterEachChange",
             true,
             true,
             {S::ask, S::change, S::ask, S::ask, S::change, S::change, S::ask},
             {1, 2, 2, 3}},
        Case{"AChangeBeforeTheFirstAskReadsOnce", true, true, {S::change, S::ask, S::ask}, {1, 1}},
        Case{"EveryAskReadsWithoutAWatch", false, false, {S::ask, S::ask, S::ask}, {1, 2, 3}},
        Case{"EveryAskReadsWhenTheWatchFollowsNothing",
             true,
             false,
             {S::ask, S::ask, S::change, S::ask},
             {1, 2, 3}},
        Case{"EveryAskReadsOnceTheWatchStops",
             true,
             true,
             {S::ask, S::ask, S::stopWatching, S::ask, S::ask},
             {1, 1, 2, 3}}),
    [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace oskavel
