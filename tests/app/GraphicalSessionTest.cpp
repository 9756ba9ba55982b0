/*
 * Decides from a table whether given variables and a platform argument make a usable graphical
 * session. The variables of a row are served through a lookup function, so the process's own
 * environment is left alone and the rows cannot affect each other.
 */
#include "app/GraphicalSession.h"

#include <gtest/gtest.h>

#include <map>

namespace oskavel {
namespace {

TEST(GraphicalSession, ADisplayServerOrAHeadlessPlatformIsNeeded) {
  using Variables = std::map<std::string, std::string>;
  const struct {
    const char* name;
    Variables variables;
    // Empty means no argument. Otherwise it outranks QT_QPA_PLATFORM: "minimal" over "xcb" is
    // available without a DISPLAY, while "xcb" over "offscreen" is not.
    const char* platformArgument;
    bool available;
  } cases[] = {
      {"nothing set", {}, "", false},
      {"X11", {{"DISPLAY", ":0"}}, "", true},
      {"Wayland", {{"WAYLAND_DISPLAY", "wayland-0"}}, "", true},
      {"an empty DISPLAY", {{"DISPLAY", ""}}, "", false},
      {"offscreen", {{"QT_QPA_PLATFORM", "offscreen"}}, "", true},
      {"offscreen with options", {{"QT_QPA_PLATFORM", "offscreen:fontengine=freetype"}}, "", true},
      {"xcb without DISPLAY", {{"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", "w"}}, "", false},
      {"xcb with DISPLAY", {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":1"}}, "", true},
      {"wayland without a socket", {{"QT_QPA_PLATFORM", "wayland"}, {"DISPLAY", ":1"}}, "", false},
      {"a list that falls back to xcb",
       {{"QT_QPA_PLATFORM", "wayland;xcb"}, {"DISPLAY", ":1"}},
       "",
       true},
      {"a platform Qt may know", {{"QT_QPA_PLATFORM", "someplugin"}}, "", true},
      {"the argument wins", {{"QT_QPA_PLATFORM", "xcb"}}, "minimal", true},
      {"the argument needs its server", {{"QT_QPA_PLATFORM", "offscreen"}}, "xcb", false},
  };
  for (const auto& c : cases) {
    auto environment = [&c](const char* name) -> std::optional<std::string> {
      auto it = c.variables.find(name);
      // Unset and empty stay distinct: the row with an empty DISPLAY hands over "" rather than
      // nullopt, and must still count as having no server.
      if (it == c.variables.end()) {
        return std::nullopt;
      }
      return it->second;
    };
    EXPECT_EQ(GraphicalSession::available(environment, QString::fromUtf8(c.platformArgument)),
              c.available)
        << c.name;
  }
}

}  // namespace
}  // namespace oskavel
