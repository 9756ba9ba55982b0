#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/WebAuthSession.h"

namespace oskavel {

// Records the pages it is asked to open. `opens` false plays a desktop without a
// browser; `onOpen` lets a test answer as the browser would, by handing a callback
// URL to whoever waits for it.
class ScriptedWebAuthSession : public WebAuthSession {
 public:
  bool open(const std::string& url) override {
    opened.push_back(url);
    if (!opens) {
      return false;
    }
    if (onOpen) {
      onOpen(url);
    }
    return true;
  }

  std::vector<std::string> opened;
  bool opens = true;
  std::function<void(const std::string& url)> onOpen;
};

}  // namespace oskavel
