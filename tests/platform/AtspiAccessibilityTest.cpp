#include "platform/linux/AtspiAccessibility.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace oskavel {
namespace {

TEST(AtspiAccessibilityTest, WithoutASessionBusItIsNotTrustedAndFindsNothing) {
  ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  ::unsetenv("XDG_RUNTIME_DIR");
  AtspiAccessibility accessibility;
  EXPECT_FALSE(accessibility.isTrusted());
  EXPECT_FALSE(accessibility.ownWindows());
  EXPECT_EQ(accessibility.elementAt(10, 10), nullptr);
}

TEST(AtspiAccessibilityTest, OnWaylandItIsNotTrusted) {
  ::setenv("XDG_SESSION_TYPE", "wayland", 1);
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 1);
  AtspiAccessibility accessibility;
  EXPECT_FALSE(accessibility.isTrusted());
  EXPECT_EQ(accessibility.elementAt(10, 10), nullptr);
}

}  // namespace
}  // namespace oskavel
