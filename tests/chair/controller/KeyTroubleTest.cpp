/*
 * Pins down when unreadable frames become a visible key problem. Each frame is counted as a failed
 * check or as one without keys, and the two kinds reach their thresholds separately. The same
 * counts decide when keys should be fetched, and clear() ends the trouble.
 */
#include "chair/controller/KeyTrouble.h"

#include <gtest/gtest.h>

namespace oskavel {
namespace {

TEST(KeyTrouble, TheTwentyFirstUnreadableFrameOfAKindShows) {
  for (bool macFailed : {false, true}) {
    SCOPED_TRACE(macFailed ? "failed checks" : "no keys");
    KeyTrouble trouble;
    // Goes past the threshold, so count() is seen to return true on the 21st frame alone, while
    // shown() stays true from there on.
    for (int i = 1; i <= KeyTrouble::shownAfter + 2; ++i) {
      EXPECT_EQ(trouble.count(macFailed), i == 21) << i;
      EXPECT_EQ(trouble.shown(), i >= 21) << i;
      EXPECT_EQ(trouble.wrongKeys(), macFailed && i >= 21) << i;
    }
    trouble.clear();
    EXPECT_FALSE(trouble.shown());
  }
}

TEST(KeyTrouble, FailedChecksShowAsWrongKeysOverMissingOnes) {
  KeyTrouble trouble;
  for (int i = 0; i < 30; ++i) {
    trouble.count(false);
  }
  EXPECT_FALSE(trouble.wrongKeys());
  for (int i = 0; i < 21; ++i) {
    trouble.count(true);
  }
  EXPECT_TRUE(trouble.wrongKeys());
}

TEST(KeyTrouble, AStoredPairIsFetchedAgainOnlyOnceItsFailuresShow) {
  struct Case {
    const char* name;
    bool pairStored;
    int noKey, macFailed;
    bool fetch;
  };
  // With a pair stored, 100 frames without keys ask for no fetch, and failed checks do so only
  // from the 21st.
  const Case cases[] = {
      {"no pair, 5 without keys", false, 5, 0, false},
      {"no pair, 6 without keys", false, 6, 0, true},
      {"no pair, 6 failed checks", false, 0, 6, true},
      {"a pair, 20 failed checks", true, 0, 20, false},
      {"a pair, 21 failed checks", true, 0, 21, true},
      {"a pair, many without keys", true, 100, 0, false},
  };
  for (const auto& c : cases) {
    KeyTrouble trouble;
    for (int i = 0; i < c.noKey; ++i) {
      trouble.count(false);
    }
    for (int i = 0; i < c.macFailed; ++i) {
      trouble.count(true);
    }
    EXPECT_EQ(trouble.callsForFetch(c.pairStored), c.fetch) << c.name;
  }
}

}  // namespace
}  // namespace oskavel
