/*
 * Checks a network name and password before they go into a chair command, reads values out of the
 * chair's answers and builds the user messages. One definition of a control character,
 * `controlLength`, serves both the refusal in `wifiProblem` and the stripping in `chairLine`.
 * Stripping doesn't hide a password; that takes a separate call of `masked`. The reading functions
 * return none, or "?" for an error detail, when a line holds nothing usable.
 */
#include "chair/wifi/WifiText.h"

#include <charconv>
#include <regex>

namespace oskavel {
namespace {

// C0 controls, DEL, and the C1 controls (U+0080 to U+009F, two bytes in UTF-8).
size_t controlLength(std::string_view text, size_t i) {
  auto byte = static_cast<unsigned char>(text[i]);
  if (byte < 0x20 || byte == 0x7F) {
    return 1;
  }
  if (byte == 0xC2 && i + 1 < text.size()) {
    auto next = static_cast<unsigned char>(text[i + 1]);
    if (next >= 0x80 && next <= 0x9F) {
      return 2;
    }
  }
  return 0;
}

bool hasControl(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (controlLength(text, i) > 0) {
      return true;
    }
  }
  return false;
}

bool hasAny(std::string_view text, std::string_view characters) {
  return text.find_first_of(characters) != std::string_view::npos;
}

}  // namespace

// The first rule broken decides the message, so the order of the checks matters to the user.
std::optional<std::string> WifiText::wifiProblem(std::string_view ssid, std::string_view password) {
  if (ssid.empty() || ssid.size() > 31) {
    return std::string("The network name must be 1 to 31 characters.");
  }
  if (password.size() < 8 || password.size() > 60) {
    return std::string("The password must be 8 to 60 characters.");
  }
  // A comma would shift the fields of the comma-separated client command, and a line end would cut
  // it short.
  if (hasAny(ssid, ",\"\r\n") || hasAny(password, ",\"\r\n")) {
    return std::string("The network name and password can't contain commas or quotation marks.");
  }
  if (hasControl(ssid) || hasControl(password)) {
    return std::string("The network name and password can't contain control characters.");
  }
  // `front` and `back` need a non-empty name, which the first check ensures. Outer spaces in the
  // password are accepted.
  if (ssid.front() == ' ' || ssid.back() == ' ') {
    return std::string("Check the network name for extra spaces.");
  }
  return std::nullopt;
}

std::optional<std::string> WifiText::ipv4(std::string_view text) {
  static const std::regex pattern(R"(\b(\d{1,3})\.(\d{1,3})\.(\d{1,3})\.(\d{1,3})\b)");
  for (std::cregex_iterator it(text.data(), text.data() + text.size(), pattern), end; it != end;
       ++it) {
    bool valid = true;
    for (size_t part = 1; part <= 4; ++part) {
      // `stoi` can't overflow here, as the pattern allows at most three digits.
      valid = valid && std::stoi((*it)[part].str()) <= 255;
    }
    if (!valid) {
      continue;  // 300.1.1.1 is no address; a later one may be
    }
    std::string address = it->str();
    // This ends the search: an address later in the same text is not looked at.
    if (address == "0.0.0.0") {
      return std::nullopt;
    }
    return address;
  }
  return std::nullopt;
}

// "wifi-getRssi=-61" followed by a line end gives -61; "=-61 dBm" gives none, because the whole
// trimmed value must be a number.
std::optional<int> WifiText::rssi(std::string_view line) {
  size_t equals = line.rfind('=');
  if (equals == std::string_view::npos) {
    return std::nullopt;
  }
  std::string_view value = line.substr(equals + 1);
  const std::string_view space = " \t\r\n";
  // For an empty or all-blank value the search returns npos; `min` keeps the removal within the
  // text.
  value.remove_prefix(std::min(value.find_first_not_of(space), value.size()));
  size_t last = value.find_last_not_of(space);
  value = last == std::string_view::npos ? std::string_view() : value.substr(0, last + 1);
  // `from_chars` accepts a minus sign but not a plus.
  if (!value.empty() && value.front() == '+') {
    value.remove_prefix(1);
  }
  int number = 0;
  auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (value.empty() || error != std::errc() || end != value.data() + value.size()) {
    return std::nullopt;
  }
  return number;
}

// "a=b=" gives "b", "==" gives "?", and a line without "=" is returned whole.
std::string WifiText::errorDetail(std::string_view line) {
  std::string_view last;
  size_t start = 0;
  while (start <= line.size()) {
    size_t end = line.find('=', start);
    if (end == std::string_view::npos) {
      end = line.size();
    }
    if (end > start) {
      last = line.substr(start, end - start);
    }
    start = end + 1;
  }
  return last.empty() ? std::string("?") : std::string(last);
}

std::string WifiText::chairLine(std::string_view line) {
  std::string out;
  for (size_t i = 0; i < line.size();) {
    // Tested before `controlLength`, which would count the line feed as a control and drop it.
    if (line[i] == '\n') {
      out += " \xE2\x8F\x8E ";  // " ⏎ "
      ++i;
      continue;
    }
    if (size_t length = controlLength(line, i)) {
      i += length;  // carriage returns and every other control character
      continue;
    }
    out += line[i++];
  }
  return out;
}

// The fixed number of bullets also hides the password's length.
std::string WifiText::masked(std::string line, std::string_view password) {
  // An empty search text matches at every position, so the loop below would keep inserting bullets
  // without end.
  if (password.empty()) {
    return line;
  }
  const std::string bullets =
      "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2";
  // The search resumes after the inserted bullets, so a password that itself occurs in them can't
  // be replaced again and again.
  for (size_t at = line.find(password); at != std::string::npos;
       at = line.find(password, at + bullets.size())) {
    line.replace(at, password.size(), bullets);
  }
  return line;
}

std::string WifiText::noAnswer(const std::string& stepName) {
  return "Oskavel didn't answer (" + stepName + "). Unplug it and plug it back in, then try again.";
}

std::string WifiText::moduleError(const std::string& detail) {
  return "Oskavel's Wi-Fi module reported an error (" + detail + ").";
}

std::string WifiText::didNotJoin(const std::optional<std::string>& ssid) {
  std::string name = ssid ? "\xE2\x80\x9C" + *ssid + "\xE2\x80\x9D" : std::string("the network");
  return "Oskavel didn't join " + name + ". Check the Wi-Fi password (the one phones use to join " +
         name +
         ", not the router's admin password), that it's a 2.4 GHz network, and that "
         "Oskavel is in range of the router.";
}

}  // namespace oskavel
