/*
 * Checks that preferences survive a trip through the settings file with both their value and their
 * kind. A TempConfigHome has to exist before the first QSettingsDefaults, because it decides which
 * folder the file lands in. The save tests write through one object in an inner scope, let it be
 * destroyed, then read through a second object, so what is compared comes from the file and not
 * from memory. The last test skips the writer and puts plain lines in the file itself.
 */
#include "platform/linux/QSettingsDefaults.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>

#include "support/common/ScopedEnv.h"
#include "support/common/TempDir.h"

namespace oskavel {
namespace {

// Points $XDG_CONFIG_HOME at a temporary folder for one test.
class TempConfigHome {
 public:
  const std::filesystem::path& path() const { return dir_.path(); }

 private:
  TempDir dir_;
  // Must stay below dir_: its initialiser reads the folder's path, and members are built in the
  // order they are declared. On the way out the variable is let go first, while the folder object
  // still exists.
  ScopedEnv configHome_{"XDG_CONFIG_HOME", dir_.path().string()};
};

// One value for the round trip. The name serves as both the settings key and the failure trace, so
// names must differ or a later case would overwrite an earlier one.
struct Kept {
  const char* name;
  PrefValue value;
};

TEST(QSettingsDefaults, EveryKindComesBackAsItselfAfterSaveAndLoad) {
  TempConfigHome home;
  const Kept cases[] = {
      {"true", PrefValue{true}},
      {"false", PrefValue{false}},
      {"integer", PrefValue{int64_t{-42}}},
      {"largest integer", PrefValue{std::numeric_limits<int64_t>::max()}},
      {"double", PrefValue{0.1}},
      {"whole double stays a double", PrefValue{3.0}},
      {"tiny double", PrefValue{5e-324}},
      {"text", PrefValue{std::string("Scroll & Zoom")}},
      {"empty text", PrefValue{std::string()}},
      {"text that looks like a number", PrefValue{std::string("1.5")}},
      {"text that looks like a kind", PrefValue{std::string("int:7")}},
      {"text with commas and quotes", PrefValue{std::string("a, \"b\", c=d;e")}},
      {"text with line breaks", PrefValue{std::string("one\ntwo\r\n")}},
      {"text with unicode", PrefValue{std::string("Stuhl \xe2\x80\x9c"
                                                  "B\xc3\xbcro\xe2\x80\x9d")}},
      {"list", PrefValue{std::vector<std::string>{"/dev/ttyACM0", "/dev/tty,USB1"}}},
      {"one-item list", PrefValue{std::vector<std::string>{"only"}}},
      {"empty list", PrefValue{std::vector<std::string>{}}},
      {"map", PrefValue{std::map<std::string, std::string>{{"AB12-CD", "1.4"}, {"x y", "a,b"}}}},
      {"empty map", PrefValue{std::map<std::string, std::string>{}}},
  };
  {
    // The scope ends this object before the second one is built, so the values have to reach the
    // file by then.
    QSettingsDefaults defaults;
    EXPECT_EQ(defaults.file(), home.path() / "Oskavel" / "Oskavel.ini");
    for (const auto& c : cases) {
      defaults.set(c.name, c.value);
    }
  }
  QSettingsDefaults reloaded;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto value = reloaded.object(c.name);
    ASSERT_TRUE(value.has_value());
    // Compares the kind on its own first, so a failure shows whether the kind or the content
    // changed. For example, 3.0 coming back as the integer 3 would fail here.
    EXPECT_EQ(value->index(), c.value.index());
    EXPECT_EQ(*value, c.value);
  }
}

TEST(QSettingsDefaults, TypedReadsKeepTheirRulesAcrossTheFile) {
  TempConfigHome home;
  {
    QSettingsDefaults defaults;
    defaults.set("speed", 1.5);
    defaults.set("reverseScroll", false);
    defaults.set("mode", std::string("Mouse"));
    defaults.set("nan", std::numeric_limits<double>::quiet_NaN());
  }
  QSettingsDefaults reloaded;
  EXPECT_EQ(reloaded.doubleValue("speed"), 1.5);
  // A stored false and a missing key could both read as false, so has() is checked as well to show
  // that the value is really there.
  EXPECT_TRUE(reloaded.has("reverseScroll"));
  EXPECT_FALSE(reloaded.boolValue("reverseScroll"));
  EXPECT_EQ(reloaded.doubleValue("mode"), 0);  // text reads as no number
  EXPECT_FALSE(reloaded.has("nan"));           // a non-finite number is absent
  EXPECT_FALSE(reloaded.has("missing"));
}

TEST(QSettingsDefaults, RemoveIsWrittenToTheFile) {
  TempConfigHome home;
  {
    QSettingsDefaults defaults;
    defaults.set("wifiHost", std::string("192.168.1.20"));
    defaults.set("wifiSSID", std::string("Home"));
    defaults.remove("wifiHost");
  }
  QSettingsDefaults reloaded;
  EXPECT_FALSE(reloaded.has("wifiHost"));
  // The neighbouring key must survive, so removing one entry may not drop the rest of the file.
  EXPECT_EQ(reloaded.stringValue("wifiSSID"), std::optional<std::string>("Home"));
}

TEST(QSettingsDefaults, HandWrittenValuesReadAsText) {
  TempConfigHome home;
  std::filesystem::create_directories(home.path() / "Oskavel");
  {
    std::ofstream file(home.path() / "Oskavel" / "Oskavel.ini");
    // These lines carry none of the backend's own marking, apart from badInt, whose prefix is
    // followed by something that is not a number. That value has to come back whole, prefix
    // included. An unquoted comma makes QSettings split an INI value into a list, so "a, b" has to
    // be put together again as one text.
    file << "[General]\nkeyServerURL=https://keys.example.com/api\nplain=hello\n"
         << "badInt=int:twelve\ncommas=a, b\n";
  }
  QSettingsDefaults defaults;
  EXPECT_EQ(defaults.stringValue("keyServerURL"),
            std::optional<std::string>("https://keys.example.com/api"));
  EXPECT_EQ(defaults.stringValue("plain"), std::optional<std::string>("hello"));
  EXPECT_EQ(defaults.stringValue("badInt"), std::optional<std::string>("int:twelve"));
  EXPECT_EQ(defaults.stringValue("commas"), std::optional<std::string>("a, b"));
}

}  // namespace
}  // namespace oskavel
