/*
 * Checks the rules of a slot that holds one shared object: reading before the install throws, one
 * install is accepted, and afterwards all readers get that same object.
 */
#include "platform/SharedInstance.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace oskavel {
namespace {

// Each test its own type, so slots never carry over from one test to the next.
template <int>
struct Service {
  int value = 0;
};

TEST(SharedInstance, ReadingBeforeTheInstallThrows) {
  static SharedInstance<Service<1>> slot("Service");
  EXPECT_FALSE(slot.installed());
  try {
    slot.get();
    ADD_FAILURE() << "no error before the install";
  } catch (const std::logic_error& error) {
    // The message is built from the name given to the slot, so it tells which service was used too
    // early.
    EXPECT_EQ(std::string(error.what()), "Service::shared used before installShared");
  }
}

TEST(SharedInstance, EveryThreadReadsTheOneInstalledInstance) {
  static SharedInstance<Service<2>> slot("Service");
  auto made = std::make_unique<Service<2>>();
  // Taken before the move, since made is null afterwards.
  Service<2>* expected = made.get();
  slot.install(std::move(made));
  std::vector<Service<2>*> seen(4, nullptr);
  std::vector<std::thread> readers;
  for (auto& where : seen) {
    // Each thread writes to its own element, and the vector does not grow while they run, so the
    // references stay valid and no lock is needed.
    readers.emplace_back([&where] { where = &slot.get(); });
  }
  for (auto& reader : readers) {
    reader.join();
  }
  for (Service<2>* where : seen) {
    EXPECT_EQ(where, expected);
  }
  EXPECT_TRUE(slot.installed());
}

TEST(SharedInstance, ASecondOrEmptyInstallIsRefusedAndTheFirstStays) {
  static SharedInstance<Service<3>> slot("Service");
  // A refused null must not use up the slot: it still counts as not installed, and the real
  // install below succeeds.
  EXPECT_THROW(slot.install(nullptr), std::logic_error);
  EXPECT_FALSE(slot.installed());
  slot.install(std::make_unique<Service<3>>(Service<3>{7}));
  EXPECT_THROW(slot.install(std::make_unique<Service<3>>(Service<3>{8})), std::logic_error);
  EXPECT_EQ(slot.get().value, 7);
}

}  // namespace
}  // namespace oskavel
