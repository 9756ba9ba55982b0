/*
 * Checks how the typed reads of Defaults treat stored values of each kind, using an in-memory
 * store. Numbers and booleans convert into one another, while text, lists and maps are given only
 * to the read of their own kind.
 */
#include "platform/Defaults.h"

#include <gtest/gtest.h>

#include <limits>

#include "support/platform/MemoryDefaults.h"

namespace oskavel {
namespace {

// One row of the table: the value put in the store, or nullopt for a key never set, and what each
// read must then give.
struct TypedRead {
  const char* name;
  std::optional<PrefValue> stored;
  bool has;
  bool asBool;
  double asDouble;
  int64_t asInteger;
};

TEST(Defaults, TypedReadsFollowTheKindOfTheStoredObject) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const TypedRead cases[] = {
      {"absent", std::nullopt, false, false, 0, 0},
      {"true", PrefValue{true}, true, true, 1, 1},
      {"false", PrefValue{false}, true, false, 0, 0},
      {"integer", PrefValue{int64_t{3}}, true, true, 3, 3},
      {"double", PrefValue{2.75}, true, true, 2.75, 2},
      {"negative double", PrefValue{-2.75}, true, true, -2.75, -2},
      {"zero double", PrefValue{0.0}, true, false, 0, 0},
      {"text reads as nothing", PrefValue{std::string("1.5")}, true, false, 0, 0},
      {"list reads as nothing", PrefValue{std::vector<std::string>{"a"}}, true, false, 0, 0},
      {"nan is absent", PrefValue{nan}, false, false, 0, 0},
      {"infinity is absent", PrefValue{inf}, false, false, 0, 0},
      {"huge double does not fit", PrefValue{1e300}, true, true, 1e300, 0},
  };
  for (const auto& c : cases) {
    // A new store for each row, so no value is carried over from the row before.
    MemoryDefaults defaults;
    if (c.stored) {
      defaults.set("key", *c.stored);
    }
    SCOPED_TRACE(c.name);
    EXPECT_EQ(defaults.has("key"), c.has);
    EXPECT_EQ(defaults.boolValue("key"), c.asBool);
    EXPECT_EQ(defaults.doubleValue("key"), c.asDouble);
    EXPECT_EQ(defaults.integerValue("key"), c.asInteger);
  }
}

TEST(Defaults, ContainerReadsOnlyMatchTheirKind) {
  MemoryDefaults defaults;
  defaults.set("ports", std::vector<std::string>{"/dev/ttyACM0"});
  defaults.set("firmware", std::map<std::string, std::string>{{"AB12", "1.4"}});
  defaults.set("name", std::string("Desk"));
  EXPECT_EQ(defaults.stringList("ports"), std::vector<std::string>{"/dev/ttyACM0"});
  // The key exists, but its text is not turned into a list of one; a wrong kind reads like a
  // missing key.
  EXPECT_EQ(defaults.stringList("name"), std::nullopt);
  EXPECT_EQ(defaults.stringMap("firmware")->at("AB12"), "1.4");
  EXPECT_EQ(defaults.stringMap("ports"), std::nullopt);
  EXPECT_EQ(defaults.stringValue("name"), std::optional<std::string>("Desk"));
  EXPECT_EQ(defaults.stringValue("ports"), std::nullopt);
  defaults.remove("name");
  EXPECT_FALSE(defaults.has("name"));
}

}  // namespace
}  // namespace oskavel
