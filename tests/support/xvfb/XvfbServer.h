#pragma once

#include <sys/types.h>

#include <string>

namespace oskavel {

// A private X server for one test: Xvfb on a free display, stopped when the object
// goes. `running()` is false when Xvfb is missing or would not start; tests then skip.
class XvfbServer {
 public:
  XvfbServer();
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  bool running() const { return pid_ > 0; }
  // ":N", for XOpenDisplay or the DISPLAY variable.
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace oskavel
