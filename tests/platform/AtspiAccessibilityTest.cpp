/*
 * Checks that the AT-SPI backend answers with "not trusted" and no element, instead of failing,
 * when the session bus is out of reach or the session runs on Wayland.
 */
#include "platform/linux/AtspiAccessibility.h"

#include <gtest/gtest.h>

#include "support/common/ScopedEnv.h"

namespace oskavel {
namespace {

TEST(AtspiAccessibilityTest, WithoutASessionBusItIsNotTrustedAndFindsNothing) {
  ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
  // The bus can also be found as a socket in this folder, so both variables go.
  ScopedEnv runtime("XDG_RUNTIME_DIR", std::nullopt);
  AtspiAccessibility accessibility;
  EXPECT_FALSE(accessibility.isTrusted());
  EXPECT_FALSE(accessibility.ownWindows());
  EXPECT_EQ(accessibility.elementAt(10, 10), nullptr);
}

TEST(AtspiAccessibilityTest, OnWaylandItIsNotTrusted) {
  ScopedEnv session("XDG_SESSION_TYPE", "wayland");
  ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
  AtspiAccessibility accessibility;
  EXPECT_FALSE(accessibility.isTrusted());
  EXPECT_EQ(accessibility.elementAt(10, 10), nullptr);
}

}  // namespace
}  // namespace oskavel
