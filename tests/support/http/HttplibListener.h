#pragma once

#include <httplib.h>

#include <atomic>
#include <memory>
#include <thread>

namespace oskavel::test {

// Runs a bound httplib server's accept loop on a thread of its own and returns once the
// loop runs (or has ended): httplib ignores a stop that comes before it listens, and
// its accept then waits for ever. The loop starts at once; the thread only has to run.
inline std::thread listenOnItsThread(httplib::Server& server) {
  auto ended = std::make_shared<std::atomic<bool>>(false);
  std::thread listener([&server, ended] {
    server.listen_after_bind();
    *ended = true;
  });
  while (!server.is_running() && !*ended) {
    std::this_thread::yield();
  }
  return listener;
}

}  // namespace oskavel::test
