#pragma once

#include <string>

namespace oskavel {

// Whether the desktop hands links of a URL scheme ("oskavel://...") to this
// application. A browser sign-in comes back through such a link; without the
// registration the browser has nowhere to send it.
class UrlSchemeRegistry {
 public:
  virtual ~UrlSchemeRegistry() = default;

  // Asked afresh on every call (an install may have happened since): cheap, no process.
  virtual bool isRegistered(const std::string& scheme) = 0;
};

}  // namespace oskavel
