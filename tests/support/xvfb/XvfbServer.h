#pragma once

#include <string>

#include "support/common/ChildProcess.h"

namespace oskavel {

// A private X server for one test: Xvfb on a free display, stopped when the object
// goes. `running()` is false when Xvfb is missing or would not start; tests then skip.
class XvfbServer {
 public:
  XvfbServer()
      : server_(AnnouncedChild::start({"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen",
                                       "0", "1280x800x24", "-noreset"})),
        display_(server_.pid > 0 ? ":" + server_.announced : std::string()) {}
  ~XvfbServer() { server_.stop(); }
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  bool running() const { return server_.pid > 0; }
  // ":N", for XOpenDisplay or the DISPLAY variable.
  const std::string& display() const { return display_; }

 private:
  AnnouncedChild server_;
  std::string display_;
};

}  // namespace oskavel
