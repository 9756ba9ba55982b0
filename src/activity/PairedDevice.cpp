#include "activity/PairedDevice.h"

namespace oskavel {

namespace {

// The next code point of valid UTF-8 at `at` (advanced past it), or none for an invalid
// byte (then skipped alone).
std::optional<char32_t> nextCodePoint(std::string_view text, size_t& at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  size_t length = 0;
  char32_t value = 0;
  char32_t least = 0;
  if (lead < 0x80) {
    at += 1;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07, least = 0x10000;
  }
  if (length == 0 || at + length > text.size()) {
    at += 1;
    return std::nullopt;
  }
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) {
      at += 1;
      return std::nullopt;
    }
    value = (value << 6) | (byte(at + i) & 0x3F);
  }
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    at += 1;
    return std::nullopt;
  }
  at += length;
  return value;
}

// Characters that are not shown as themselves: controls, line and paragraph
// separators, marks that reorder the text around them, the byte order mark.
bool isHidden(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x200E || c == 0x200F ||
         (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

}  // namespace

std::string PairedDevice::cleanName(std::string_view sent) {
  std::string name;
  size_t characters = 0;
  size_t keptUntil = 0;  // the end of the last character that is not a space
  for (size_t at = 0; at < sent.size() && characters < maxNameLength;) {
    const size_t start = at;
    const auto c = nextCodePoint(sent, at);
    if (!c || isHidden(*c) || (*c == ' ' && characters == 0)) {
      continue;
    }
    name.append(sent.substr(start, at - start));
    characters += 1;
    if (*c != ' ') {
      keptUntil = name.size();
    }
  }
  name.resize(keptUntil);
  return name.empty() ? defaultName : name;
}

void to_json(Json& json, const PairedDevice& d) {
  json = Json::object();
  json["id"] = d.id;
  json["name"] = d.name;
  json["tokenHash"] = d.tokenHash;
  json["pairedAt"] = d.pairedAt.secondsSince1970;
  SyncWire::putOptional(json, "lastSync", d.lastSync);
}

void from_json(const Json& json, PairedDevice& d) {
  StrictJson::object(json);
  d.id = StrictJson::text(json, "id");
  d.name = StrictJson::text(json, "name");
  d.tokenHash = StrictJson::text(json, "tokenHash");
  d.pairedAt = SyncWire::date(json, "pairedAt");
  d.lastSync = SyncWire::optionalDate(json, "lastSync");
}

}  // namespace oskavel
