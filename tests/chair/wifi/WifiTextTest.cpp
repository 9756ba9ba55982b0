/*
 * Checks the text rules of the Wi-Fi set-up: which names and passwords are accepted, how an
 * address, a signal strength or an error is read from a chair line, and how lines are cleaned and
 * masked for the log. Each function takes text and returns a result without keeping state, so most
 * tests are lists of inputs with the expected result.
 */
#include "chair/wifi/WifiText.h"

#include <gtest/gtest.h>

namespace oskavel {
namespace {

// Counts pieces, not bytes: "é" is two bytes in UTF-8, so 16 of them make 32 bytes.
std::string repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) {
    out += piece;
  }
  return out;
}

// The order is name length, password length, separators, control characters, then spaces. Only the
// first broken rule is reported, so an empty name with a short password gets the name message.
TEST(WifiText, WifiProblemAppliesItsRulesInOrderOnUtf8Bytes) {
  const std::string nameMessage = "The network name must be 1 to 31 characters.";
  const std::string passwordMessage = "The password must be 8 to 60 characters.";
  // Line feeds and carriage returns get this message too, although they are control characters,
  // because this rule comes before that one.
  const std::string commaMessage =
      "The network name and password can't contain commas or quotation marks.";
  const std::string controlMessage =
      "The network name and password can't contain control characters.";
  // Only the name is checked for spaces at its ends; a password may begin and end with them.
  const std::string spaceMessage = "Check the network name for extra spaces.";
  const struct {
    const char* what;
    // These are std::string so that a NUL can sit inside a value. The case with one gives its
    // length, 5, since a plain literal would end at the NUL.
    std::string ssid, password;
    std::optional<std::string> expected;
  } cases[] = {
      {"ordinary", "Home", "password", std::nullopt},
      {"32 ASCII letters", repeat("a", 32), "password", nameMessage},
      {"16 two-byte letters are 32 bytes", repeat("é", 16), "password", nameMessage},
      {"11 two-byte letters are 22 bytes", repeat("é", 11), "password", std::nullopt},
      {"empty name", "", "password", nameMessage},
      {"the name rule comes first", "", "short", nameMessage},
      {"7-byte password", "Home", "1234567", passwordMessage},
      {"four two-byte letters are 8 bytes", "Home", repeat("ü", 4), std::nullopt},
      {"60 bytes", "Home", repeat("p", 60), std::nullopt},
      {"61 bytes", "Home", repeat("p", 61), passwordMessage},
      {"comma in the name", "Home,2", "password", commaMessage},
      {"quote in the password", "Home", "pass\"word", commaMessage},
      {"line feed in the name", "Ho\nme", "password", commaMessage},
      {"carriage return in the password", "Home", "password\r", commaMessage},
      {"escape in the name", "Home\x1b[2J", "password", controlMessage},
      {"tab in the password", "Home", "pass\tword", controlMessage},
      {"NUL in the name", std::string("Ho\0me", 5), "password", controlMessage},
      {"DEL in the password", "Home", "password\x7f", controlMessage},
      {"C1 control in the name", "Home\xc2\x85", "password", controlMessage},
      {"trailing space in the name", "Home ", "password", spaceMessage},
      {"leading space in the name", " Home", "password", spaceMessage},
      {"spaces around the password", "Home", " password ", std::nullopt},
  };
  for (const auto& c : cases) {
    // The lengths are in bytes: 16 two-byte letters are refused as 32 bytes, while four of them
    // are enough for the 8-byte password minimum.
    EXPECT_EQ(WifiText::wifiProblem(c.ssid, c.password), c.expected) << c.what;
  }
}

TEST(WifiText, Ipv4TakesTheFirstRealAddress) {
  const struct {
    const char* text;
    std::optional<std::string> expected;
  } cases[] = {
      {"CMD:wifi-getIp=192.168.1.37", "192.168.1.37"},
      {"wifi-getIp=0.0.0.0", std::nullopt},
      {"wifi-getIp", std::nullopt},
      {"wifi-getIp=300.1.1.1", std::nullopt},
      {"wifi-getIp=256.0.0.1 gw 10.0.0.254", "10.0.0.254"},
      {"ip=1234.1.1.1", std::nullopt},  // no word boundary before 234
      {"ip 10.0.0.2, mask 255.255.255.0", "10.0.0.2"},
      {"ip=255.255.255.255", "255.255.255.255"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WifiText::ipv4(c.text), c.expected) << c.text;
  }
}

TEST(WifiText, RssiAndErrorDetailReadTheTextAfterTheEqualsSign) {
  // Spaces between the equals sign and the number are skipped.
  EXPECT_EQ(WifiText::rssi("CMD:wifi-getRssi= -61"), -61);
  EXPECT_EQ(WifiText::rssi("wifi-getRssi=-40\r\n"), -40);
  EXPECT_EQ(WifiText::rssi("wifi-getRssi=+5"), 5);
  EXPECT_EQ(WifiText::rssi("wifi-getRssi="), std::nullopt);
  EXPECT_EQ(WifiText::rssi("wifi-getRssi=weak"), std::nullopt);
  // Without an equals sign there is no value, even though a number follows.
  EXPECT_EQ(WifiText::rssi("wifi-getRssi -61"), std::nullopt);

  EXPECT_EQ(WifiText::errorDetail("CMD:wifi-baseConfig=ERR"), "ERR");
  // With no equals sign the whole text is the detail.
  EXPECT_EQ(WifiText::errorDetail("ERR"), "ERR");
  // The equals sign at the end starts no new detail; it is trimmed off, and "ERR 3" remains.
  EXPECT_EQ(WifiText::errorDetail("a=ERR 3="), "ERR 3");
  EXPECT_EQ(WifiText::errorDetail(""), "?");
  // Nothing is left after trimming, so a question mark stands in and the error message doesn't end
  // in empty brackets.
  EXPECT_EQ(WifiText::errorDetail("=="), "?");
}

TEST(WifiText, ChairLinesLoseControlCharactersAndShowLineFeeds) {
  // The carriage return is dropped and the line feed becomes a sign with a space on each side,
  // hence the space at the end.
  EXPECT_EQ(WifiText::chairLine("CMD:exit\r\n"), "CMD:exit ⏎ ");
  EXPECT_EQ(WifiText::chairLine("a\nb"), "a ⏎ b");
  // Only the escape character itself goes; the rest of the colour code stays as harmless text. The
  // tab is removed without a space in its place.
  EXPECT_EQ(WifiText::chairLine("\x1b[31mred\x1b[0m\ttab\x07\x7f"), "[31mred[0mtab");
  // The two bytes at the end encode a C1 control character and are dropped together, while the
  // two-byte "ü" stays whole.
  EXPECT_EQ(WifiText::chairLine("Zürich\xc2\x9b"), "Zürich");
}

TEST(WifiText, MaskedReplacesEveryOccurrenceOfThePassword) {
  EXPECT_EQ(WifiText::masked("→ >wifi-setClient=Home,hunter22,10.0.0.2,3000 hunter22", "hunter22"),
            "→ >wifi-setClient=Home,••••••,10.0.0.2,3000 ••••••");
  // Two matches that don't overlap, at 0 and at 2, each replaced by six dots, give twelve.
  EXPECT_EQ(WifiText::masked("aaaa", "aa"), "••••••••••••");
  EXPECT_EQ(WifiText::masked("nothing here", ""), "nothing here");
}

TEST(WifiText, MessagesNameTheNetworkInCurlyQuotes) {
  EXPECT_EQ(WifiText::didNotJoin("Home"),
            "Oskavel didn't join “Home”. Check the Wi-Fi password (the one phones use to join "
            "“Home”, not the router's admin password), that it's a 2.4 GHz network, and that "
            "Oskavel is in range of the router.");
  // The first sentence is 32 bytes long, so the cut leaves out the advice after it.
  EXPECT_EQ(WifiText::didNotJoin(std::nullopt).substr(0, 32), "Oskavel didn't join the network.");
  EXPECT_EQ(WifiText::noAnswer("command mode"),
            "Oskavel didn't answer (command mode). Unplug it and plug it back in, then try again.");
  EXPECT_EQ(WifiText::moduleError("ERR"), "Oskavel's Wi-Fi module reported an error (ERR).");
}

}  // namespace
}  // namespace oskavel
