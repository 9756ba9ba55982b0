/*
 * Turns saved chairs, recenter checks and import results into the tab's wording, keeping no state
 * and touching no widget. ChairsTab compares listKey to decide on a rebuild and shows rowName in
 * each row; it reads the strings as UTF-8, so the escaped quotes, dots and ticks must be encoded
 * that way. Import results go through describe one at a time, and summary builds on it for a whole
 * batch.
 */
#include "settings/ChairsTabTexts.h"

#include <algorithm>
#include <cstdio>

#include "base/SaturatingCast.h"

namespace oskavel {

const char* const ChairsTabTexts::title = "Oskavels";
const char* const ChairsTabTexts::noChairs = "None yet. Plug in Oskavel to add it.";
const char* const ChairsTabTexts::demoLine = "Demo mode (no chair connected)";
const char* const ChairsTabTexts::renameInformative =
    "A name like \u201COffice\u201D or \u201CHome\u201D tells your Oskavels apart.";
const char* const ChairsTabTexts::renameFailed = "Could not save the name";
const char* const ChairsTabTexts::forgetFailed = "Could not forget this Oskavel";
const char* const ChairsTabTexts::importMessage = "Import Oskavel Keys";
const char* const ChairsTabTexts::noKeysMessage = "No keys found";
const char* const ChairsTabTexts::noKeysInformative =
    "Paste the two long hex keys (KEY1 and KEY2), optionally with Oskavel's SN= line.";
const char* const ChairsTabTexts::resultMessage = "Import Keys";

// Only with a key server may the text promise that keys arrive by themselves; without one,
// importing is the only way it names.
std::string ChairsTabTexts::keysNote(bool keyServer) {
  if (!keyServer) {
    return "Each Oskavel needs its own two keys: ask Varnel for the keys for its serial number, "
           "then import them.";
  }
  return "Each Oskavel gets its keys from the internet the first time it's plugged in. If that "
         "doesn't work, import them.";
}

std::string ChairsTabTexts::forgetInformative(bool keyServer) {
  if (!keyServer) {
    return "This removes its keys from this computer. To use it again, import its keys once "
           "more.";
  }
  return "This removes its keys from this computer. The next time it's plugged in, Oskavel gets "
         "them again from the internet (or you can import them).";
}

// Must cover everything chairRow displays or uses, or a change would leave an old row standing.
// Two chairs give, for example, "A1|Office|true|1.2,B2|Home|false|": unknown firmware leaves its
// field empty.
std::string ChairsTabTexts::listKey(const std::vector<SavedChair>& chairs) {
  std::string key;
  for (const SavedChair& chair : chairs) {
    if (!key.empty()) {
      key += ",";
    }
    key += chair.serial + "|" + chair.label + "|" + (chair.connected ? "true" : "false") + "|" +
           chair.firmware.value_or("");
  }
  return key;
}

std::string ChairsTabTexts::rowName(const SavedChair& chair) {
  // The spaces stand in for the tick and its gap, so names start at about the same place whether
  // connected or not.
  return (chair.connected ? "\u2713  " : "     ") + chair.label;
}

std::string ChairsTabTexts::firmwareLine(bool running, const std::optional<std::string>& firmware) {
  // Tested first, so a firmware version still known from earlier is not shown once the chair is
  // not running.
  if (!running) {
    return "Not connected";
  }
  return firmware ? "Firmware " + *firmware : "Firmware: reading\u2026";
}

std::string ChairsTabTexts::autoRecenterLine(bool running, const std::optional<SeenCheck>& check) {
  if (!running) {
    return {};
  }
  if (!check) {
    return "Auto-recenter: waiting for the first check";
  }
  // A negative age is raised to zero before the cast, so the text never shows a minus sign.
  const auto seconds = saturatingCast<long long>(std::max(0.0, check->secondsAgo));
  // Whole minutes, rounded down: 59 gives "59s ago", while 60 and 119 both give "1 min ago".
  const std::string age =
      seconds > 59 ? std::to_string(seconds / 60) + " min ago" : std::to_string(seconds) + "s ago";
  std::string result;
  // There is no default case, so a new kind needs its own case here; without one the line would
  // end after the colon.
  switch (check->result.kind) {
    case Engine::Check::Kind::stoodUp:
      result = "skipped, stood up";
      break;
    case Engine::Check::Kind::moving:
      result = "skipped, not sitting still";
      break;
    case Engine::Check::Kind::beyondLimits:
      result = "skipped, leaning past its limits (Recenter to reset)";
      break;
    case Engine::Check::Kind::moved:
      // Below this limit one decimal would read "moved 0.0°". So 0.04 counts as already centered,
      // and 0.06 reads "moved 0.1°".
      if (check->result.degrees < 0.05) {
        result = "already centered";
      } else {
        char text[32];
        std::snprintf(text, sizeof text, "moved %.1f\u00B0", check->result.degrees);
        result = text;
      }
      break;
  }
  return "Auto-recenter " + age + ": " + result;
}

std::string ChairsTabTexts::renameMessage(const std::string& label) {
  return "Rename \u201C" + label + "\u201D";
}

std::string ChairsTabTexts::forgetMessage(const std::string& label) {
  return "Forget \u201C" + label + "\u201D?";
}

std::string ChairsTabTexts::importInformative(const std::string& keyServerHost) {
  const std::string ask = "ask Varnel for the keys for this Oskavel's serial number.";
  const std::string paste = "\n\nPaste them below, or choose the file.";
  // An empty host means there is no key server, so the sentence about getting keys automatically
  // is dropped.
  if (keyServerHost.empty()) {
    return "Each Oskavel has its own two keys: " + ask + paste;
  }
  return "Each Oskavel has its own two keys. Oskavel normally gets them from " + keyServerHost +
         " by itself. If that doesn't work, " + ask + paste;
}

// `label` turns a serial into the name shown to the user. It is called only for the two saved
// kinds; the other texts do without a serial, and a failure carries its own message.
std::string ChairsTabTexts::describe(const KeyImportResult& result, const Label& label) {
  using Kind = KeyImportResult::Kind;
  switch (result.kind) {
    case Kind::verified:
      return "Keys for " + label(result.serial) + " saved and verified. You're all set.";
    case Kind::savedUnverified:
      return "Keys for " + label(result.serial) +
             " saved. They'll be checked the next time this Oskavel is connected.";
    case Kind::mismatch:
      return "These keys don't match the connected Oskavel. Nothing was saved. Check that you "
             "copied the keys listed under this Oskavel's serial number.";
    case Kind::failed:
      return "Could not save the keys: " + result.message;
    case Kind::noSerial:
      return "Connect Oskavel first so the app can read its serial number, or paste the keys "
             "including the SN= line.";
  }
  return {};
}

// Opens with a count, then adds what the count does not tell. Verified, saved unverified and two
// mismatches give "2 of 4", one paragraph for the verified chair and a single one for both
// mismatches.
std::string ChairsTabTexts::summary(const std::vector<KeyImportResult>& results,
                                    const Label& label) {
  using Kind = KeyImportResult::Kind;
  // Both kinds count as saved, since unverified keys are stored too and only their check is still
  // to come.
  const auto saved = std::count_if(results.begin(), results.end(), [](const KeyImportResult& r) {
    return r.kind == Kind::verified || r.kind == Kind::savedUnverified;
  });
  std::vector<std::string> paragraphs{
      "Saved the keys for " + std::to_string(saved) + " of " + std::to_string(results.size()) +
      " Oskavels. Each one appears under Saved Oskavels once it's plugged into this computer."};
  std::vector<std::string> told;
  for (const KeyImportResult& result : results) {
    // The opening paragraph already covers these, so they get none of their own.
    if (result.kind == Kind::savedUnverified) {
      continue;
    }
    std::string text = describe(result, label);
    // Compares finished texts, not kinds: two failures with different messages are both told,
    // while identical ones appear once, at the place of the first.
    if (std::find(told.begin(), told.end(), text) == told.end()) {
      // Copied here before the next line moves the text away; in the other order an emptied string
      // could be remembered and repeats would slip through.
      told.push_back(text);
      paragraphs.push_back(std::move(text));
    }
  }
  std::string joined;
  for (const auto& paragraph : paragraphs) {
    // The blank line goes before each paragraph but the first, so the text neither starts nor ends
    // with one.
    joined += (joined.empty() ? "" : "\n\n") + paragraph;
  }
  return joined;
}

}  // namespace oskavel
