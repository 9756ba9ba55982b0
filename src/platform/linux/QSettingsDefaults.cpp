/*
 * Stores typed preferences in an INI file by turning each value into tagged text and back. set()
 * encodes and writes; object() reads the text and lets decode() choose a parser by the tag. Text
 * with no known tag, or with a body that does not parse, comes back whole as a string, so a stored
 * value is never lost to a parse error. The mutex guards every use of the QSettings object after
 * construction, while encode() and decode() touch no members and need no lock.
 */
#include "platform/linux/QSettingsDefaults.h"

#include <QSettings>
#include <QString>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "base/StrictJson.h"
#include "platform/Paths.h"

namespace oskavel {

namespace {

// These tags are part of the file format: renaming one makes values already stored under it read
// back as plain text. None is a prefix of another, so decodeTagged() may test them in any order.
constexpr std::string_view boolTag = "bool:";
constexpr std::string_view intTag = "int:";
constexpr std::string_view doubleTag = "double:";
constexpr std::string_view stringTag = "string:";
constexpr std::string_view listTag = "list:";
constexpr std::string_view mapTag = "map:";

QString qtText(const std::string& text) {
  return QString::fromStdString(text);
}

// NaN and the infinities are spelled as words that strtod, used by parseDouble(), reads back.
std::string formatDouble(double value) {
  if (std::isnan(value)) {
    return "nan";
  }
  if (std::isinf(value)) {
    return value > 0 ? "inf" : "-inf";
  }
  // Seventeen significant digits bring back the same double.
  char buffer[40];
  // For example, 0.1 is written as 0.10000000000000001. The longest results, such as
  // -1.7976931348623157e+308, take 24 characters and fit the buffer.
  std::snprintf(buffer, sizeof buffer, "%.17g", value);
  return buffer;
}

std::optional<int64_t> parseInt(std::string_view text) {
  int64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be the number: "5x", "+5", an empty text and values beyond 64 bits are all
  // refused.
  if (error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

std::optional<double> parseDouble(const std::string& text) {
  // Without this check an empty text would pass as 0, because strtod then stops where it started,
  // which is also the end of the text.
  if (text.empty()) {
    return std::nullopt;
  }
  char* end = nullptr;
  double value = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size()) {
    return std::nullopt;
  }
  return value;
}

// Lists and maps of text go through JSON; invalid UTF-8 is replaced rather than
// refused, so a stored value always comes back.
std::string toJson(const nlohmann::json& json) {
  return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<PrefValue> decodeList(const std::string& text) {
  auto json = StrictJson::parse(text);
  if (!json || !json->is_array()) {
    return std::nullopt;
  }
  std::vector<std::string> list;
  for (const auto& item : *json) {
    // One item that is not a string refuses the whole list, so the caller falls back to the raw
    // text rather than to a shortened list.
    if (!item.is_string()) {
      return std::nullopt;
    }
    list.push_back(item.get<std::string>());
  }
  return PrefValue{std::move(list)};
}

std::optional<PrefValue> decodeMap(const std::string& text) {
  auto json = StrictJson::parse(text);
  if (!json || !json->is_object()) {
    return std::nullopt;
  }
  std::map<std::string, std::string> map;
  for (const auto& [key, item] : json->items()) {
    if (!item.is_string()) {
      return std::nullopt;
    }
    map[key] = item.get<std::string>();
  }
  return PrefValue{std::move(map)};
}

// None stands both for a missing tag and for a body that does not fit its tag; decode() treats the
// two alike.
std::optional<PrefValue> decodeTagged(const std::string& text) {
  auto rest = [&](std::string_view tag) { return text.substr(tag.size()); };
  if (text.starts_with(boolTag)) {
    std::string value = rest(boolTag);
    if (value == "true") {
      return PrefValue{true};
    }
    if (value == "false") {
      return PrefValue{false};
    }
    return std::nullopt;
  }
  if (text.starts_with(intTag)) {
    if (auto value = parseInt(rest(intTag))) {
      return PrefValue{*value};
    }
    return std::nullopt;
  }
  if (text.starts_with(doubleTag)) {
    if (auto value = parseDouble(rest(doubleTag))) {
      return PrefValue{*value};
    }
    return std::nullopt;
  }
  if (text.starts_with(stringTag)) {
    // The rest is taken as it stands, without looking for another tag. The text "int:3" is stored
    // as "string:int:3" and so comes back as text, not as a number.
    return PrefValue{rest(stringTag)};
  }
  if (text.starts_with(listTag)) {
    return decodeList(rest(listTag));
  }
  if (text.starts_with(mapTag)) {
    return decodeMap(rest(mapTag));
  }
  return std::nullopt;
}

}  // namespace

QSettingsDefaults::QSettingsDefaults()
    : QSettingsDefaults(Paths::configDirectory() / "Oskavel.ini") {}

QSettingsDefaults::QSettingsDefaults(const std::filesystem::path& file)
    : settings_(std::make_unique<QSettings>(qtText(file.string()), QSettings::IniFormat)) {}

// Defined here because the header only forward-declares QSettings, and unique_ptr needs the
// complete type to delete it.
QSettingsDefaults::~QSettingsDefaults() = default;

std::filesystem::path QSettingsDefaults::file() const {
  std::lock_guard lock(mutex_);
  return settings_->fileName().toStdString();
}

std::string QSettingsDefaults::encode(const PrefValue& value) {
  // std::visit picks the overload for the kind held. A new kind in PrefValue needs an overload
  // here, a tag of its own and a branch in decodeTagged().
  struct Encoder {
    std::string operator()(bool b) const { return std::string(boolTag) + (b ? "true" : "false"); }
    std::string operator()(int64_t i) const { return std::string(intTag) + std::to_string(i); }
    std::string operator()(double d) const { return std::string(doubleTag) + formatDouble(d); }
    std::string operator()(const std::string& s) const { return std::string(stringTag) + s; }
    std::string operator()(const std::vector<std::string>& list) const {
      return std::string(listTag) + toJson(nlohmann::json(list));
    }
    std::string operator()(const std::map<std::string, std::string>& map) const {
      return std::string(mapTag) + toJson(nlohmann::json(map));
    }
  };
  return std::visit(Encoder{}, value);
}

// "int:3" gives the number 3, while "int:abc" and "hello" come back unchanged as text.
PrefValue QSettingsDefaults::decode(const std::string& text) {
  if (auto tagged = decodeTagged(text)) {
    return *tagged;
  }
  return PrefValue{text};
}

std::optional<PrefValue> QSettingsDefaults::object(const std::string& key) const {
  std::lock_guard lock(mutex_);
  QVariant stored = settings_->value(qtText(key));
  if (!stored.isValid()) {
    return std::nullopt;
  }
  // A hand-written value with commas comes back from INI as a list of pieces; it
  // was meant as one text.
  if (stored.metaType().id() == QMetaType::QStringList) {
    // The pieces are joined with a comma and a space, so a,b reads as "a, b". The result still
    // goes through decode(), so a tag at its front counts.
    return decode(stored.toStringList().join(QStringLiteral(", ")).toStdString());
  }
  return decode(stored.toString().toStdString());
}

void QSettingsDefaults::set(const std::string& key, const PrefValue& value) {
  // The lock spans both the change and the sync. The mutex is not recursive, so code holding it
  // must not call object(), remove() or file().
  std::lock_guard lock(mutex_);
  settings_->setValue(qtText(key), qtText(encode(value)));
  // Without this, QSettings would write the change later, from the event loop or on destruction.
  settings_->sync();
}

void QSettingsDefaults::remove(const std::string& key) {
  std::lock_guard lock(mutex_);
  // QSettings also removes the keys beneath this one: removing "a" takes "a/b" with it.
  settings_->remove(qtText(key));
  settings_->sync();
}

}  // namespace oskavel
