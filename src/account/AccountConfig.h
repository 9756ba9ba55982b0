#pragma once

#include <QString>
#include <QUrl>
#include <optional>
#include <string>

namespace oskavel {

class Defaults;

// Where the account backend is and the key that every request carries.
struct AccountConfig {
  // A base URL in the preference "accountBaseURL" (for a test or staging backend)
  // replaces the build's.
  static QString builtInBaseURL();
  static std::string publishableKey();

  // The preference's URL when it is acceptable, else the build's; an empty URL when
  // neither is (every call then fails without leaving the computer).
  static QUrl baseURL(const Defaults* defaults);
  // Scheme and host (and port) only; https, or http to a loopback address only, so
  // tokens never cross a network in clear text.
  static std::optional<QUrl> accepted(const QString& text);
};

}  // namespace oskavel
