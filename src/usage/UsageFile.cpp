/*
 * Turns a UsageStored into JSON bytes and back. Encoding builds one json tree from the stored maps
 * and lists and dumps it; decoding parses the bytes and walks the same keys with small readers,
 * the outer ones calling the inner ones. A bad value throws out of whichever reader meets it, and
 * decode turns the exception into an empty result, so a caller gets the whole store or nothing.
 * The two directions must name the same keys, and a new required key makes files written before it
 * undecodable.
 */
#include "usage/UsageFile.h"

#include <nlohmann/json.hpp>

#include "base/StrictJson.h"

namespace oskavel {

namespace {

using nlohmann::json;

std::vector<std::string> texts(const json& value) {
  std::vector<std::string> result;
  for (const json& item : StrictJson::array(value)) {
    result.push_back(StrictJson::text(item));
  }
  return result;
}

// T is named by the caller because it cannot be deduced; Read is deduced from the callable passed
// in. An exception from read leaves at once, and the partly filled map is dropped with it.
template <class T, class Read>
std::map<std::string, T> mapOf(const json& value, Read read) {
  std::map<std::string, T> result;
  for (const auto& [key, item] : StrictJson::object(value).items()) {
    result.emplace(key, read(item));
  }
  return result;
}

// Gives the one-argument read a name of its own for mapOf: StrictJson::integer is also called with
// a key here, so it cannot be passed as it stands.
int64_t integer(const json& value) {
  return StrictJson::integer(value);
}

double number(const json& value) {
  return StrictJson::number(value);
}

UsageDay dayFrom(const json& value) {
  UsageDay day;
  day.day = StrictJson::text(value, "day");
  day.connectedSeconds = StrictJson::number(value, "connectedSeconds");
  day.activeSeconds = StrictJson::number(value, "activeSeconds");
  day.gameSeconds = StrictJson::number(value, "gameSeconds");
  day.scrolls = StrictJson::integer(value, "scrolls");
  day.zooms = StrictJson::integer(value, "zooms");
  day.clicks = StrictJson::integer(value, "clicks");
  day.sessions = StrictJson::integer(value, "sessions");
  day.launches = mapOf<int64_t>(StrictJson::field(value, "launches"), integer);
  day.crashed = StrictJson::boolean(value, "crashed");
  day.serials = texts(StrictJson::field(value, "serials"));
  day.networkSeconds = mapOf<double>(StrictJson::field(value, "networkSeconds"), number);
  day.remindersSent = StrictJson::integer(value, "remindersSent");
  day.remindersOpened = StrictJson::integer(value, "remindersOpened");
  return day;
}

UsageHistory historyFrom(const json& value) {
  return {StrictJson::number(value, "activeMinutes"), StrictJson::number(value, "gameMinutes"),
          StrictJson::integer(value, "scrolls")};
}

// Filled by position, so the order must be that of the struct's fields: the two texts or the two
// counts could be swapped without a compile error.
NetworkSighting sightingFrom(const json& value) {
  return {StrictJson::text(value, "firstDay"), StrictJson::text(value, "lastDay"),
          StrictJson::integer(value, "daysSeen"), StrictJson::integer(value, "chairDays")};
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
  // Starts as an empty object because a default json is null: with no days stored, null would be
  // written and decode would refuse the file.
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
  // An empty optional leaves its key out rather than writing null, so the file of a new log has
  // none of these keys and decode reads them with the optional readers.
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
  auto file = StrictJson::parse(bytes);
  if (!file || !file->is_object()) {
    return std::nullopt;
  }
  // The store is returned after the last field has been read, so a bad value in a late key such as
  // chairMarks also discards the days already read.
  try {
    UsageStored stored;
    stored.days = mapOf<UsageDay>(StrictJson::field(*file, "days"), dayFrom);
    stored.history = mapOf<UsageHistory>(StrictJson::field(*file, "history"), historyFrom);
    stored.sightings = mapOf<NetworkSighting>(StrictJson::field(*file, "sightings"), sightingFrom);
    stored.sentThrough = StrictJson::optionalText(*file, "sentThrough");
    stored.score = StrictJson::optionalNumber(*file, "score");
    stored.scoreDay = StrictJson::optionalText(*file, "scoreDay");
    stored.reminderDays = texts(StrictJson::field(*file, "reminderDays"));
    stored.chairMarks = texts(StrictJson::field(*file, "chairMarks"));
    return stored;
  } catch (const StrictJson::Error&) {
    return std::nullopt;
  } catch (const json::exception&) {
    return std::nullopt;
  }
}

}  // namespace oskavel
