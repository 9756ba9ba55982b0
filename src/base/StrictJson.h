#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace oskavel {

// The one way JSON from outside (server replies, phones' messages, games' commands,
// files and stored items) comes in: parsed here, then read strictly. A required key
// that is missing or null, any key whose value is of another kind, or a key read from
// something that is not an object throws StrictJson::Error, so the whole value counts
// as undecodable instead of being bent into shape (1.5 is no integer, "1" no number,
// true no 1); an optional key that is missing or null is absent. Every routine works
// on nlohmann::json and nlohmann::ordered_json alike.
struct StrictJson {
  struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
  };

  // No text from outside may nest arrays and objects deeper than this (the outermost
  // is level 1): copying, comparing or writing out a tree recurses once per level,
  // so a deep enough text would overflow the stack. Nothing this program reads or
  // writes comes near; a deeper text is refused as it is read, before its tree is
  // built.
  static constexpr int maxDepth = 64;

  // The value of a JSON text; none when the text is not JSON or nests too deep.
  template <class Json = nlohmann::json>
  static std::optional<Json> parse(std::string_view text) {
    Json json;
    nlohmann::detail::json_sax_dom_parser<Json> builder(json, /*allow_exceptions=*/false);
    if (!read<Json>(text, builder)) {
      return std::nullopt;
    }
    return json;
  }

  // The same with nlohmann's parser callback, which may drop values as they are
  // parsed; what the callback throws passes through.
  template <class Json, class Callback>
  static std::optional<Json> parse(std::string_view text, Callback callback) {
    Json json;
    nlohmann::detail::json_sax_dom_callback_parser<Json> builder(
        json, typename Json::parser_callback_t(callback), /*allow_exceptions=*/false);
    if (!read<Json>(text, builder)) {
      return std::nullopt;
    }
    if (json.is_discarded()) {
      json = nullptr;  // the callback dropped the whole value
    }
    return json;
  }

  // The value of a JSON text; a text that is not JSON throws nlohmann::json::exception
  // (a parse error, also for a text that nests too deep, or out of range for a number
  // beyond a double), whose message says where it went wrong.
  template <class Json = nlohmann::json>
  static Json parseOrThrow(std::string_view text) {
    Json json;
    nlohmann::detail::json_sax_dom_parser<Json> builder(json, /*allow_exceptions=*/true);
    if (!read<Json>(text, builder)) {
      throw Json::parse_error::create(
          101, 0, "nested deeper than " + std::to_string(maxDepth) + " levels", nullptr);
    }
    return json;
  }

  // Whether the text nests no deeper than maxDepth, for readers of another library
  // (Qt's), asked before they parse. Only the depth is judged: the pass stops without
  // a verdict on the rest at the first thing that is not JSON.
  static bool withinDepth(std::string_view text) {
    nlohmann::detail::json_sax_acceptor<nlohmann::json> acceptor;
    DepthLimit<nlohmann::json, decltype(acceptor)> limit(acceptor);
    nlohmann::json::sax_parse(text.begin(), text.end(), &limit);
    return !limit.tooDeep();
  }

  // Values.

  template <class Json>
  static const Json& object(const Json& value) {
    if (!value.is_object()) {
      throw Error("not an object");
    }
    return value;
  }
  template <class Json>
  static const Json& array(const Json& value) {
    return asArray(value, nullptr);
  }
  // An integer, also when written as a whole number with a fraction part (3.0);
  // nothing outside 64 bits.
  template <class Json>
  static int64_t integer(const Json& value) {
    return asInteger(value, nullptr);
  }
  template <class Json>
  static double number(const Json& value) {
    return asNumber(value, nullptr);
  }
  template <class Json>
  static std::string text(const Json& value) {
    return asText(value, nullptr);
  }
  template <class Json>
  static bool boolean(const Json& value) {
    return asBoolean(value, nullptr);
  }

  // Keys of an object.

  // The key's value; missing or null throws.
  template <class Json>
  static const Json& field(const Json& object, const char* key) {
    const Json* value = optionalField(object, key);
    if (!value) {
      throw Error(std::string("missing key ") + key);
    }
    return *value;
  }

  // The key's value; none when missing or null.
  template <class Json>
  static const Json* optionalField(const Json& object, const char* key) {
    if (!object.is_object()) {
      throw Error(std::string("key ") + key + " read from something that is not an object");
    }
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
      return nullptr;
    }
    return &*it;
  }

  template <class Json>
  static const Json& array(const Json& object, const char* key) {
    return asArray(field(object, key), key);
  }
  template <class Json>
  static int64_t integer(const Json& object, const char* key) {
    return asInteger(field(object, key), key);
  }
  template <class Json>
  static double number(const Json& object, const char* key) {
    return asNumber(field(object, key), key);
  }
  template <class Json>
  static std::string text(const Json& object, const char* key) {
    return asText(field(object, key), key);
  }
  template <class Json>
  static bool boolean(const Json& object, const char* key) {
    return asBoolean(field(object, key), key);
  }

  template <class Json>
  static std::optional<int64_t> optionalInteger(const Json& object, const char* key) {
    const Json* value = optionalField(object, key);
    return value ? std::optional(asInteger(*value, key)) : std::nullopt;
  }
  template <class Json>
  static std::optional<double> optionalNumber(const Json& object, const char* key) {
    const Json* value = optionalField(object, key);
    return value ? std::optional(asNumber(*value, key)) : std::nullopt;
  }
  template <class Json>
  static std::optional<std::string> optionalText(const Json& object, const char* key) {
    const Json* value = optionalField(object, key);
    return value ? std::optional(asText(*value, key)) : std::nullopt;
  }
  template <class Json>
  static std::optional<bool> optionalBoolean(const Json& object, const char* key) {
    const Json* value = optionalField(object, key);
    return value ? std::optional(asBoolean(*value, key)) : std::nullopt;
  }

 private:
  // A SAX handler that passes every event on to `Inner` (nlohmann's tree builders or
  // its acceptor) and stops the parse where the text nests deeper than maxDepth.
  template <class Json, class Inner>
  class DepthLimit {
   public:
    using number_integer_t = typename Json::number_integer_t;
    using number_unsigned_t = typename Json::number_unsigned_t;
    using number_float_t = typename Json::number_float_t;
    using string_t = typename Json::string_t;
    using binary_t = typename Json::binary_t;

    explicit DepthLimit(Inner& inner) : inner_(inner) {}

    bool null() { return inner_.null(); }
    bool boolean(bool value) { return inner_.boolean(value); }
    bool number_integer(number_integer_t value) { return inner_.number_integer(value); }
    bool number_unsigned(number_unsigned_t value) { return inner_.number_unsigned(value); }
    bool number_float(number_float_t value, const string_t& text) {
      return inner_.number_float(value, text);
    }
    bool string(string_t& value) { return inner_.string(value); }
    bool binary(binary_t& value) { return inner_.binary(value); }
    bool start_object(std::size_t size) { return enter() && inner_.start_object(size); }
    bool key(string_t& value) { return inner_.key(value); }
    bool end_object() {
      --depth_;
      return inner_.end_object();
    }
    bool start_array(std::size_t size) { return enter() && inner_.start_array(size); }
    bool end_array() {
      --depth_;
      return inner_.end_array();
    }
    // Templated, so that the builder throws the exception as the kind it is.
    template <class Exception>
    bool parse_error(std::size_t position, const std::string& token, const Exception& error) {
      return inner_.parse_error(position, token, error);
    }

    bool tooDeep() const { return tooDeep_; }

   private:
    bool enter() {
      tooDeep_ = ++depth_ > maxDepth;
      return !tooDeep_;
    }

    Inner& inner_;
    int depth_ = 0;
    bool tooDeep_ = false;
  };

  // Parses the text into the builder under the depth limit; false when the text is
  // not JSON (a builder that throws has thrown by then) or nests too deep.
  template <class Json, class Builder>
  static bool read(std::string_view text, Builder& builder) {
    DepthLimit<Json, Builder> limit(builder);
    return Json::sax_parse(text.begin(), text.end(), &limit) && !builder.is_errored();
  }

  template <class Json>
  static const Json& asArray(const Json& value, const char* key) {
    if (!value.is_array()) {
      wrongType(key, "an array");
    }
    return value;
  }

  template <class Json>
  static int64_t asInteger(const Json& value, const char* key) {
    if (value.is_number_unsigned()) {
      const auto n = value.template get<uint64_t>();
      if (n > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
        wrongType(key, "an integer of 64 bits");
      }
      return static_cast<int64_t>(n);
    }
    if (value.is_number_integer()) {
      return value.template get<int64_t>();
    }
    if (value.is_number_float()) {
      // 2^63 is the first double past int64_t's range.
      const double d = value.template get<double>();
      if (std::isfinite(d) && std::trunc(d) == d && d >= -9223372036854775808.0 &&
          d < 9223372036854775808.0) {
        return static_cast<int64_t>(d);
      }
    }
    wrongType(key, "an integer");
  }

  template <class Json>
  static double asNumber(const Json& value, const char* key) {
    if (!value.is_number()) {
      wrongType(key, "a number");
    }
    return value.template get<double>();
  }

  template <class Json>
  static std::string asText(const Json& value, const char* key) {
    if (!value.is_string()) {
      wrongType(key, "a text");
    }
    return value.template get<std::string>();
  }

  template <class Json>
  static bool asBoolean(const Json& value, const char* key) {
    if (!value.is_boolean()) {
      wrongType(key, "a Boolean");
    }
    return value.template get<bool>();
  }

  [[noreturn]] static void wrongType(const char* key, const char* expected) {
    throw Error(std::string("expected ") + expected + (key ? std::string(" for key ") + key : ""));
  }
};

}  // namespace oskavel
