#pragma once

#include "platform/WebAuthSession.h"

namespace oskavel {

// The desktop's default browser, through the XDG URL opener that Qt asks.
class DesktopWebAuthSession : public WebAuthSession {
 public:
  bool open(const std::string& url) override;
};

}  // namespace oskavel
