/*
 * Pins down strict JSON reading in three layers: single values, values under a key, and whole
 * texts. Tables drive the first two layers, and function templates run them for both
 * nlohmann::json and ordered_json, so the two forms must behave alike. Helpers turn
 * StrictJson::Error into a result that can be compared, an empty optional or Read::refused, which
 * lets one row state success and refusal side by side. The last tests cover parsing: broken text,
 * a filtering callback and the depth limit.
 */
#include "base/StrictJson.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace oskavel {
namespace {

// The reader's result, or none when it refuses the value.
template <class Read>
auto attempt(Read read) -> std::optional<decltype(read())> {
  // Just StrictJson::Error counts as a refusal. An exception of the JSON library's own passes
  // through and fails the test, so a reader that lets one out is noticed.
  try {
    return read();
  } catch (const StrictJson::Error&) {
    return std::nullopt;
  }
}

// An empty field means that this reader must refuse the value. For 1.5, integer() has to throw
// while number() gives 1.5; for null every field is empty.
struct ValueCase {
  const char* json;
  std::optional<int64_t> integer;
  std::optional<double> number;
  std::optional<std::string> text;
  std::optional<bool> boolean;
};

constexpr int64_t int64Max = std::numeric_limits<int64_t>::max();
constexpr int64_t int64Min = std::numeric_limits<int64_t>::min();

// The rows near 2^63 guard against wrapping and rounding. 9223372036854775807 is the largest
// integer and one more must be refused, yet as doubles both are 2^63, so number() gives the same
// for the two. The negative end differs: -2^63 fits exactly, even when written as a float.
const ValueCase valueCases[] = {
    {"3", 3, 3.0, {}, {}},
    {"-3", -3, -3.0, {}, {}},
    {"0", 0, 0.0, {}, {}},
    {"3.0", 3, 3.0, {}, {}},  // a whole number with a fraction part is still that integer
    {"1.5", {}, 1.5, {}, {}},
    {"-2.5e-1", {}, -0.25, {}, {}},
    {"-2.5e1", -25, -25.0, {}, {}},
    {"9223372036854775807", int64Max, 9223372036854775807.0, {}, {}},
    {"-9223372036854775808", int64Min, -9223372036854775808.0, {}, {}},
    {"9223372036854775808", {}, 9223372036854775808.0, {}, {}},  // past 64 signed bits
    {"18446744073709551615", {}, 18446744073709551615.0, {}, {}},
    {"9.2233720368547758e18", {}, 9223372036854775808.0, {}, {}},  // 2^63 as a float
    {"-9.2233720368547758e18", int64Min, -9223372036854775808.0, {}, {}},
    {"9.2e18", 9200000000000000000, 9.2e18, {}, {}},
    {"\"1\"", {}, {}, "1", {}},
    {"\"\"", {}, {}, "", {}},
    {"true", {}, {}, {}, true},
    {"false", {}, {}, {}, false},
    {"null", {}, {}, {}, {}},
    {"[1]", {}, {}, {}, {}},
    {"{\"a\":1}", {}, {}, {}, {}},
};

template <class Json>
void checkValueReads() {
  for (const ValueCase& c : valueCases) {
    SCOPED_TRACE(c.json);
    const Json value = Json::parse(c.json);
    EXPECT_EQ(attempt([&] { return StrictJson::integer(value); }), c.integer);
    EXPECT_EQ(attempt([&] { return StrictJson::number(value); }), c.number);
    EXPECT_EQ(attempt([&] { return StrictJson::text(value); }), c.text);
    EXPECT_EQ(attempt([&] { return StrictJson::boolean(value); }), c.boolean);
    // The size itself is not compared, just whether the read went through, which must agree with
    // the kind the library reports: [1] passes array() and fails object(), and null fails both.
    EXPECT_EQ(attempt([&] { return StrictJson::object(value).size(); }).has_value(),
              value.is_object());
    EXPECT_EQ(attempt([&] { return StrictJson::array(value).size(); }).has_value(),
              value.is_array());
  }
}

TEST(StrictJson, EachValueReadsOnlyAsItsOwnKind) {
  checkValueReads<nlohmann::json>();
  checkValueReads<nlohmann::ordered_json>();
}

// An optional read that comes back empty is absent; a read that throws is refused. A required read
// has no absent outcome, so a missing key shows there as refused.
enum class Read { value, absent, refused };

struct KeyCase {
  const char* name;
  const char* json;
  Read required;
  Read optional;
};

// Missing and null are alike to an optional read, but a value that is there and has the wrong kind
// is refused even then: "2" is not taken for 2, and 2.5 is not cut to 2. Looking for a key in
// something other than an object is refused too, not treated as missing.
const KeyCase keyCases[] = {
    {"present", R"({"n":2})", Read::value, Read::value},
    {"missing", R"({"m":2})", Read::refused, Read::absent},
    {"null", R"({"n":null})", Read::refused, Read::absent},
    {"of another kind", R"({"n":"2"})", Read::refused, Read::refused},
    {"fraction for an integer", R"({"n":2.5})", Read::refused, Read::refused},
    {"in an array", R"([{"n":2}])", Read::refused, Read::refused},
    {"in a text", R"("n")", Read::refused, Read::refused},
    {"in null", "null", Read::refused, Read::refused},
};

Read outcome(const std::function<std::optional<int64_t>()>& read) {
  try {
    return read() ? Read::value : Read::absent;
  } catch (const StrictJson::Error&) {
    return Read::refused;
  }
}

template <class Json>
void checkKeyReads() {
  for (const KeyCase& c : keyCases) {
    SCOPED_TRACE(c.name);
    const Json object = Json::parse(c.json);
    // The plain integer is wrapped in an optional so that both reads fit the one signature
    // outcome() takes.
    EXPECT_EQ(outcome([&] { return std::optional(StrictJson::integer(object, "n")); }), c.required);
    EXPECT_EQ(outcome([&] { return StrictJson::optionalInteger(object, "n"); }), c.optional);
    // The outcomes say just that some value came back. Here it must be the 2 itself; in the other
    // rows the required read would throw outside outcome().
    if (c.required == Read::value) {
      EXPECT_EQ(StrictJson::integer(object, "n"), 2);
      EXPECT_EQ(StrictJson::optionalInteger(object, "n"), 2);
      EXPECT_EQ(StrictJson::field(object, "n"), Json(2));
    }
  }
}

TEST(StrictJson, RequiredKeysMustBeThereOptionalOnesMayBeMissingOrNull) {
  checkKeyReads<nlohmann::json>();
  checkKeyReads<nlohmann::ordered_json>();
}

TEST(StrictJson, KeyedReadsOfEveryKindNameTheKeyTheyRefuse) {
  const auto object =
      nlohmann::json::parse(R"({"t":"x","b":true,"d":0.5,"a":[1],"n":null,"wrong":{}})");
  EXPECT_EQ(StrictJson::text(object, "t"), "x");
  EXPECT_EQ(StrictJson::boolean(object, "b"), true);
  EXPECT_EQ(StrictJson::number(object, "d"), 0.5);
  EXPECT_EQ(StrictJson::array(object, "a").size(), 1u);
  EXPECT_EQ(StrictJson::optionalText(object, "n"), std::nullopt);
  EXPECT_EQ(StrictJson::optionalBoolean(object, "missing"), std::nullopt);
  EXPECT_EQ(StrictJson::optionalNumber(object, "d"), 0.5);
  EXPECT_EQ(StrictJson::optionalField(object, "n"), nullptr);
  // Each reader meets an object where it wants another kind. Its error must contain the key, so
  // that a message about a large document tells which field was bad.
  for (const auto& read : std::vector<std::function<void()>>{
           [&] { StrictJson::text(object, "wrong"); },
           [&] { StrictJson::boolean(object, "wrong"); },
           [&] { StrictJson::number(object, "wrong"); },
           [&] { StrictJson::array(object, "wrong"); },
           [&] { StrictJson::optionalText(object, "wrong"); },
           [&] { StrictJson::optionalBoolean(object, "wrong"); },
       }) {
    try {
      read();
      // Reached when read() did not throw. This records the failure without leaving the loop, so
      // the remaining readers are still tried.
      ADD_FAILURE() << "a value of another kind was read";
    } catch (const StrictJson::Error& error) {
      EXPECT_NE(std::string(error.what()).find("wrong"), std::string::npos) << error.what();
    }
  }
}

TEST(StrictJson, ParseGivesNoneForTextThatIsNotJson) {
  // Some of these are less plain: "1 2" has text after a complete value, 1e400 is well formed but
  // too large for a double, and the last is a string whose byte is not valid UTF-8.
  for (const char* text :
       {"", " ", "{", "[1,", "nul", "1 2", "{\"a\":}", "'a'", "1e400", "\"\xff\""}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(StrictJson::parse(text));
    EXPECT_FALSE(StrictJson::parse<nlohmann::ordered_json>(text));
    EXPECT_THROW(StrictJson::parseOrThrow(text), nlohmann::json::exception);
  }
  EXPECT_EQ(StrictJson::parse(R"( {"a":[1,2]} )"), nlohmann::json::parse(R"({"a":[1,2]})"));
  // A null document is a value that was read, which differs from the none that parse() gives for
  // broken text.
  EXPECT_EQ(StrictJson::parseOrThrow("null"), nlohmann::json());
  // Keys keep their order in the ordered form.
  EXPECT_EQ(StrictJson::parse<nlohmann::ordered_json>(R"({"b":1,"a":2})")->dump(),
            R"({"b":1,"a":2})");
}

TEST(StrictJson, ParseWithACallbackDropsWhatItRefusesAndPassesItsErrorsOn) {
  using Json = nlohmann::ordered_json;
  std::vector<int64_t> taken;
  auto takeNumbers = [&](int depth, Json::parse_event_t event, Json& parsed) {
    // Members of the outer object are at depth 1, so the list's elements are at depth 2. Returning
    // false drops the element from its array, which leaves just "x" in the list.
    if (depth == 2 && event == Json::parse_event_t::value && parsed.is_number()) {
      taken.push_back(StrictJson::integer(parsed));
      return false;
    }
    return true;
  };
  auto json = StrictJson::parse<Json>(R"({"list":[1,2,"x",3]})", takeNumbers);
  ASSERT_TRUE(json);
  EXPECT_EQ(json->dump(), R"({"list":["x"]})");
  EXPECT_EQ(taken, (std::vector<int64_t>{1, 2, 3}));
  // The list of taken numbers is compared before this call, since the callback may already have
  // been given the 1 when the text breaks off.
  EXPECT_FALSE(StrictJson::parse<Json>(R"({"list":[1,)", takeNumbers));
  // Here integer() throws inside the callback. That error has to reach the caller and must not be
  // turned into none like a syntax error.
  EXPECT_THROW(StrictJson::parse<Json>(R"({"list":[1.5]})", takeNumbers), StrictJson::Error);
}

// Arrays (or objects under the key "k") nested `depth` levels deep around a 1.
std::string nested(int depth, bool objects = false) {
  // Built with loops, so a million levels cost no stack here: nested(2) gives [[1]], and nested(2,
  // true) gives {"k":{"k":1}}.
  std::string text;
  for (int i = 0; i < depth; ++i) {
    text += objects ? "{\"k\":" : "[";
  }
  text += "1";
  for (int i = 0; i < depth; ++i) {
    text += objects ? "}" : "]";
  }
  return text;
}

TEST(StrictJson, TextsNestedDeeperThanTheLimitAreRefusedAsTheyAreRead) {
  using Ordered = nlohmann::ordered_json;
  auto keepAll = [](int, Ordered::parse_event_t, Ordered&) { return true; };
  for (bool objects : {false, true}) {
    SCOPED_TRACE(objects ? "objects" : "arrays");
    // The limit itself is still allowed; the first refused depth is one more.
    const std::string deepest = nested(StrictJson::maxDepth, objects);
    EXPECT_TRUE(StrictJson::parse(deepest));
    EXPECT_TRUE(StrictJson::parse<Ordered>(deepest, keepAll));
    EXPECT_NO_THROW(StrictJson::parseOrThrow(deepest));
    EXPECT_TRUE(StrictJson::withinDepth(deepest));
    // One level more, and far more than a stack could take recursively.
    for (int depth : {StrictJson::maxDepth + 1, 1'000'000}) {
      SCOPED_TRACE(depth);
      const std::string deep = nested(depth, objects);
      EXPECT_FALSE(StrictJson::parse(deep));
      EXPECT_FALSE(StrictJson::parse<Ordered>(deep));
      EXPECT_FALSE(StrictJson::parse<Ordered>(deep, keepAll));
      EXPECT_THROW(StrictJson::parseOrThrow(deep), nlohmann::json::parse_error);
      EXPECT_FALSE(StrictJson::withinDepth(deep));
    }
  }
  // Depth is nesting, not the number of arrays; brackets inside texts are no nesting.
  std::string wide = "[";
  // Every [[1]] is a sibling of the others, so the nesting stays at 3 however many are added.
  for (int i = 0; i < 10'000; ++i) {
    wide += "[[1]],";
  }
  // The text of brackets also serves as the last element after the trailing comma, without which
  // the array would not be valid JSON.
  wide += "\"" + std::string(100'000, '[') + "\"]";
  EXPECT_TRUE(StrictJson::parse(wide));
  EXPECT_TRUE(StrictJson::withinDepth(wide));
  // The depth check says nothing about the rest: a broken shallow text is within it.
  EXPECT_TRUE(StrictJson::withinDepth("[[1,"));
  // Opening brackets alone are enough to be refused, with no closing ones needed.
  EXPECT_FALSE(StrictJson::withinDepth(std::string(StrictJson::maxDepth + 1, '[')));
}

}  // namespace
}  // namespace oskavel
