/*
 * Tests the text side of the game bridge without a socket: the JSON frame that GameBridge::payload
 * builds, the commands that parseGameCommand accepts and the origins that isAllowedGameOrigin lets
 * in. Frames are parsed back and compared as JSON values, so key order does not matter; one test
 * also looks at the raw text for its compact form. Refused input shows as an empty optional or as
 * false.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/gamebridge/GameBridge.h"
#include "engine/gamebridge/GameCommand.h"
#include "engine/gamebridge/GameOrigin.h"

namespace oskavel {
namespace {

using nlohmann::json;

// Fixes the other arguments, so expected values such as 12.5 and -3.25 come from here. A missing
// frame is recorded as a failure and then read as JSON null, because json::parse would throw on
// empty text.
json frameOf(const std::map<Axis, double>& axes,
             std::optional<std::vector<std::string>> wasd = {}) {
  auto text = GameBridge::payload(12.5, true, false, true, axes, {{Axis::yaw, -3.25}}, wasd);
  EXPECT_TRUE(text.has_value());
  return json::parse(text.value_or("null"));
}

TEST(GameBridgePayload, CarriesTheFlagsAndBothAxisTables) {
  json frame = frameOf({{Axis::pitch, 0.5}, {Axis::center, -1.0}});
  EXPECT_EQ(frame["type"], "axes");
  EXPECT_EQ(frame["t"], 12.5);
  EXPECT_EQ(frame["connected"], true);
  EXPECT_EQ(frame["muted"], false);
  EXPECT_EQ(frame["recentering"], true);
  EXPECT_EQ(frame["axes"], (json{{"pitch", 0.5}, {"center", -1.0}}));
  EXPECT_EQ(frame["raw"], (json{{"yaw", -3.25}}));
  EXPECT_FALSE(frame.contains("wasd"));
}

TEST(GameBridgePayload, RoundsToFourDecimalsHalvesAwayFromZero) {
  // Scaled by 10000, 0.12345 is 1234.5 and goes to 1235, and -0.00005 is -0.5 and goes to -1;
  // rounding halves to even would give 1234 and 0. 0.123449 is 1234.49 and goes down to 1234.
  struct Case {
    double value, sent;
  } cases[] = {{0.123449, 0.1234},  {0.12345, 0.1235}, {-0.00005, -0.0001},
               {-0.12345, -0.1235}, {1.0, 1.0},        {0.00004, 0.0}};
  for (const auto& c : cases) {
    json frame = frameOf({{Axis::relYaw, c.value}});
    EXPECT_DOUBLE_EQ(frame["axes"]["relYaw"].get<double>(), c.sent) << c.value;
  }
}

TEST(GameBridgePayload, WasdOnlyWhenGivenAndEmptyTablesAsEmptyObjects) {
  // An empty list differs from no list: it is sent as [], while a missing one leaves the key out.
  auto text = GameBridge::payload(0, false, false, false, {}, {}, std::vector<std::string>{});
  ASSERT_TRUE(text.has_value());
  json frame = json::parse(*text);
  EXPECT_EQ(frame["axes"], json::object());
  EXPECT_EQ(frame["raw"], json::object());
  EXPECT_EQ(frame["wasd"], json::array());
  EXPECT_EQ(frameOf({}, std::vector<std::string>{"w", "d"})["wasd"], (json{"w", "d"}));
  // Written compactly.
  EXPECT_EQ(text->find(' '), std::string::npos);
  EXPECT_EQ(text->find('\n'), std::string::npos);
}

TEST(GameBridgePayload, NumbersJsonCannotHoldGiveNoFrame) {
  double nan = std::numeric_limits<double>::quiet_NaN();
  double inf = std::numeric_limits<double>::infinity();
  // JSON has no NaN or infinity. One such number, in the time or in either table, cancels the
  // whole frame.
  EXPECT_FALSE(GameBridge::payload(nan, true, false, false, {}, {}, {}).has_value());
  EXPECT_FALSE(GameBridge::payload(1, true, false, false, {{Axis::pitch, inf}}, {}, {}));
  EXPECT_FALSE(GameBridge::payload(1, true, false, false, {}, {{Axis::yaw, nan}}, {}));
}

TEST(GameCommandText, OnlyAnObjectWithATextCmdCounts) {
  using C = std::optional<GameCommand>;
  // Extra keys and blanks around the object are tolerated, but the command name must match
  // exactly, case included, and an object cut short gives nothing.
  struct Case {
    const char* message;
    C command;
  } cases[] = {
      {R"({"cmd":"recenter"})", GameCommand::recenter},
      {R"({"cmd":"pause","why":"menu"})", GameCommand::pause},
      {R"( {"cmd" : "resume"} )", GameCommand::resume},
      {R"({"cmd":"Pause"})", std::nullopt},
      {R"({"cmd":"dance"})", std::nullopt},
      {R"({"cmd":5})", std::nullopt},
      {R"({"cmd":["pause"]})", std::nullopt},
      {R"({"command":"pause"})", std::nullopt},
      {R"(["pause"])", std::nullopt},
      {R"("pause")", std::nullopt},
      {R"({"cmd":"pause")", std::nullopt},
      {"not json", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parseGameCommand(c.message), c.command) << c.message;
  }
  // The length of 8 covers two bytes that are not valid UTF-8 and the six characters after them.
  EXPECT_EQ(parseGameCommand(std::string_view("\xff\xfe{\"cmd\"", 8)), std::nullopt);
}

TEST(GameOrigin, NativeGamesAndLoopbackPagesOnly) {
  // The host counts as a whole, so localhost.evil.example fails although it begins like an allowed
  // name. All of 127.x.x.x is loopback, hence 127.1.2.3. Browsers send "null" for pages without an
  // origin of their own, which is not the same as the empty text of a native game.
  struct Case {
    const char* origin;
    bool allowed;
  } cases[] = {
      {"", true},
      {"http://localhost", true},
      {"http://localhost:3000", true},
      {"https://LOCALHOST:8443", true},
      {"http://127.0.0.1:8080", true},
      {"http://127.1.2.3", true},
      {"http://[::1]:5173", true},
      {"http://localhost/", true},
      {"https://evil.example", false},
      {"http://localhost.evil.example", false},
      {"http://127.0.0.1.evil.example", false},
      {"http://192.168.1.5", false},
      {"null", false},
      {"file://", false},
      {"chrome-extension://abcdef", false},
      {"http://user@localhost", false},
      {"ws://127.0.0.1:8765", true},
      {"wss://evil.example", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isAllowedGameOrigin(c.origin), c.allowed) << c.origin;
  }
}

}  // namespace
}  // namespace oskavel
