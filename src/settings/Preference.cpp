/*
 * Carries out the reads and writes of the preference entries against a Defaults store passed in on
 * each call; the entries keep no state between calls. Reads turn a missing or unusable object into
 * a usable answer, and hold numbers to their range. Writes store the value as given, so a number
 * out of range is put right only when it is next read.
 */
#include "settings/Preference.h"

namespace oskavel {

namespace {

std::string keyText(std::string_view key) {
  return std::string(key);
}

}  // namespace

bool BoolPreference::read(const Defaults& defaults) const {
  const std::string k = keyText(key);
  if (!defaults.has(k)) {
    return absent;
  }
  // The raw object is looked at here, since boolValue would read a text as false. With this kind a
  // stored number 0 reads as on too.
  if (otherKind == OtherKind::on) {
    const auto value = defaults.object(k);
    const bool* b = value ? std::get_if<bool>(&*value) : nullptr;
    return b ? *b : true;
  }
  return defaults.boolValue(k);
}

void BoolPreference::write(Defaults& defaults, bool value) const {
  defaults.set(keyText(key), value);
}

void BoolPreference::remove(Defaults& defaults) const {
  defaults.remove(keyText(key));
}

std::optional<double> NumberPreference::stored(const Defaults& defaults) const {
  const std::string k = keyText(key);
  if (!defaults.has(k)) {
    if (!absentAs) {
      return std::nullopt;
    }
    // The borrowed value has already passed the other entry's checks and is then held to this
    // entry's range as well. With nothing stored there either, read() ends at this entry's own
    // absent value.
    const auto fallback = absentAs->stored(defaults);
    return fallback ? std::optional(range.within(*fallback)) : std::nullopt;
  }
  const double value = defaults.doubleValue(k);
  // Tested before the range: a stored speed of 0 reads as its absent 1.0, where the range alone
  // would make it 0.5.
  if (positive && !(value > 0)) {
    return std::nullopt;
  }
  return range.within(value);
}

double NumberPreference::read(const Defaults& defaults) const {
  return stored(defaults).value_or(absent);
}

void NumberPreference::write(Defaults& defaults, double value) const {
  defaults.set(keyText(key), value);
}

std::optional<std::string> TextPreference::read(const Defaults& defaults) const {
  auto value = defaults.stringValue(keyText(key));
  if (value && emptyIsAbsent && value->empty()) {
    return std::nullopt;
  }
  return value;
}

void TextPreference::write(Defaults& defaults, const std::string& value) const {
  defaults.set(keyText(key), value);
}

void TextPreference::remove(Defaults& defaults) const {
  defaults.remove(keyText(key));
}

std::vector<std::string> TextListPreference::read(const Defaults& defaults) const {
  return defaults.stringList(keyText(key)).value_or(std::vector<std::string>{});
}

void TextListPreference::write(Defaults& defaults, const std::vector<std::string>& value) const {
  defaults.set(keyText(key), value);
}

std::map<std::string, std::string> TextMapPreference::read(const Defaults& defaults) const {
  return defaults.stringMap(keyText(key)).value_or(std::map<std::string, std::string>{});
}

void TextMapPreference::write(Defaults& defaults,
                              const std::map<std::string, std::string>& value) const {
  defaults.set(keyText(key), value);
}

Mode ModePreference::read(const Defaults& defaults) const {
  if (auto text = defaults.stringValue(keyText(key))) {
    if (auto mode = modeFromRawValue(*text)) {
      return *mode;
    }
  }
  return absent;
}

void ModePreference::write(Defaults& defaults, Mode value) const {
  defaults.set(keyText(key), std::string(rawValue(value)));
}

}  // namespace oskavel
