#include "usage/UsageFile.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace oskavel {

namespace {

using nlohmann::json;

struct Unreadable : std::runtime_error {
  using std::runtime_error::runtime_error;
};

const json& required(const json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) {
    throw Unreadable(key);
  }
  return *it;
}

const json& objectValue(const json& value) {
  if (!value.is_object()) {
    throw Unreadable("object");
  }
  return value;
}

double number(const json& value) {
  if (!value.is_number()) {
    throw Unreadable("number");
  }
  return value.get<double>();
}

// An integer, also when written as a whole float; nothing outside 64 bits.
int64_t integer(const json& value) {
  if (value.is_number_unsigned()) {
    uint64_t n = value.get<uint64_t>();
    if (n > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
      throw Unreadable("integer");
    }
    return static_cast<int64_t>(n);
  }
  if (value.is_number_integer()) {
    return value.get<int64_t>();
  }
  if (value.is_number_float()) {
    double d = value.get<double>();
    if (std::trunc(d) == d && d >= -9.2e18 && d <= 9.2e18) {
      return static_cast<int64_t>(d);
    }
  }
  throw Unreadable("integer");
}

std::string text(const json& value) {
  if (!value.is_string()) {
    throw Unreadable("string");
  }
  return value.get<std::string>();
}

bool boolean(const json& value) {
  if (!value.is_boolean()) {
    throw Unreadable("boolean");
  }
  return value.get<bool>();
}

std::vector<std::string> texts(const json& value) {
  if (!value.is_array()) {
    throw Unreadable("array");
  }
  std::vector<std::string> result;
  for (const json& item : value) {
    result.push_back(text(item));
  }
  return result;
}

template <class T, class Read>
std::map<std::string, T> mapOf(const json& value, Read read) {
  std::map<std::string, T> result;
  for (const auto& [key, item] : objectValue(value).items()) {
    result.emplace(key, read(item));
  }
  return result;
}

UsageDay dayFrom(const json& value) {
  objectValue(value);
  UsageDay day;
  day.day = text(required(value, "day"));
  day.connectedSeconds = number(required(value, "connectedSeconds"));
  day.activeSeconds = number(required(value, "activeSeconds"));
  day.gameSeconds = number(required(value, "gameSeconds"));
  day.scrolls = integer(required(value, "scrolls"));
  day.zooms = integer(required(value, "zooms"));
  day.clicks = integer(required(value, "clicks"));
  day.sessions = integer(required(value, "sessions"));
  day.launches = mapOf<int64_t>(required(value, "launches"), integer);
  day.crashed = boolean(required(value, "crashed"));
  day.serials = texts(required(value, "serials"));
  day.networkSeconds = mapOf<double>(required(value, "networkSeconds"), number);
  day.remindersSent = integer(required(value, "remindersSent"));
  day.remindersOpened = integer(required(value, "remindersOpened"));
  return day;
}

UsageHistory historyFrom(const json& value) {
  objectValue(value);
  return {number(required(value, "activeMinutes")), number(required(value, "gameMinutes")),
          integer(required(value, "scrolls"))};
}

NetworkSighting sightingFrom(const json& value) {
  objectValue(value);
  return {text(required(value, "firstDay")), text(required(value, "lastDay")),
          integer(required(value, "daysSeen")), integer(required(value, "chairDays"))};
}

template <class Read>
auto optionalOf(const json& object, const char* key, Read read)
    -> std::optional<decltype(read(object))> {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) {
    return std::nullopt;
  }
  return read(*it);
}

json toJson(const UsageDay& day) {
  return {{"day", day.day},
          {"connectedSeconds", day.connectedSeconds},
          {"activeSeconds", day.activeSeconds},
          {"gameSeconds", day.gameSeconds},
          {"scrolls", day.scrolls},
          {"zooms", day.zooms},
          {"clicks", day.clicks},
          {"sessions", day.sessions},
          {"launches", day.launches},
          {"crashed", day.crashed},
          {"serials", day.serials},
          {"networkSeconds", day.networkSeconds},
          {"remindersSent", day.remindersSent},
          {"remindersOpened", day.remindersOpened}};
}

}  // namespace

std::string UsageFile::encode(const UsageStored& stored) {
  json days = json::object();
  for (const auto& [key, day] : stored.days) {
    days[key] = toJson(day);
  }
  json history = json::object();
  for (const auto& [key, h] : stored.history) {
    history[key] = {
        {"activeMinutes", h.activeMinutes}, {"gameMinutes", h.gameMinutes}, {"scrolls", h.scrolls}};
  }
  json sightings = json::object();
  for (const auto& [key, s] : stored.sightings) {
    sightings[key] = {{"firstDay", s.firstDay},
                      {"lastDay", s.lastDay},
                      {"daysSeen", s.daysSeen},
                      {"chairDays", s.chairDays}};
  }
  json file = {{"days", days},
               {"history", history},
               {"sightings", sightings},
               {"reminderDays", stored.reminderDays},
               {"chairMarks", stored.chairMarks}};
  if (stored.sentThrough) {
    file["sentThrough"] = *stored.sentThrough;
  }
  if (stored.score) {
    file["score"] = *stored.score;
  }
  if (stored.scoreDay) {
    file["scoreDay"] = *stored.scoreDay;
  }
  // Texts that are not UTF-8 (a strange serial or fingerprint) are written with
  // replacement characters rather than making the whole save fail.
  return file.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::optional<UsageStored> UsageFile::decode(std::string_view bytes) {
  json file = json::parse(bytes, nullptr, false);
  if (file.is_discarded() || !file.is_object()) {
    return std::nullopt;
  }
  try {
    UsageStored stored;
    stored.days = mapOf<UsageDay>(required(file, "days"), dayFrom);
    stored.history = mapOf<UsageHistory>(required(file, "history"), historyFrom);
    stored.sightings = mapOf<NetworkSighting>(required(file, "sightings"), sightingFrom);
    stored.sentThrough = optionalOf(file, "sentThrough", text);
    stored.score = optionalOf(file, "score", number);
    stored.scoreDay = optionalOf(file, "scoreDay", text);
    stored.reminderDays = texts(required(file, "reminderDays"));
    stored.chairMarks = texts(required(file, "chairMarks"));
    return stored;
  } catch (const Unreadable&) {
    return std::nullopt;
  } catch (const json::exception&) {
    return std::nullopt;
  }
}

}  // namespace oskavel
