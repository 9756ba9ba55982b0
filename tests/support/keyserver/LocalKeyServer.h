#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "support/http/LocalHttpServer.h"

namespace oskavel {

using test::HttpReply;
using test::HttpRequest;

// A local HTTP server (127.0.0.1, a free port) that stands in for the key server.
// Each test scripts it: replies queued per path are used in turn (the last one
// stays), or a handler computes them. Every request is recorded and checked the way
// the real server would: method POST, "Content-Type" "application/json", a
// "User-Agent" starting "Oskavel/", non-empty "X-Oskavel-OS", "X-Oskavel-Model" and
// "X-Oskavel-Install", and a JSON body with the fields of its path. A request that
// fails a check is answered 400 with "bad_request", and the problem is kept.
class LocalKeyServer {
 public:
  using Handler = std::function<HttpReply(const HttpRequest&)>;

  LocalKeyServer();
  ~LocalKeyServer();
  LocalKeyServer(const LocalKeyServer&) = delete;
  LocalKeyServer& operator=(const LocalKeyServer&) = delete;

  uint16_t port() const { return http_.port(); }
  // "http://127.0.0.1:<port>/"
  std::string url() const { return http_.url(); }

  // Replies for requests whose path (below any base path) ends in `path`, such as
  // "v1/keys". Queued replies come first, in order; the last one is kept for
  // further requests unless a handler is set, until a new one is queued.
  void queue(const std::string& path, HttpReply reply);
  void on(const std::string& path, Handler handler);

  std::vector<HttpRequest> requests() const;
  // Waits until at least `count` requests have been received, or the timeout.
  bool waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;
  // Every failed check so far, as "<path>: <what>".
  std::vector<std::string> problems() const;

  // Closes every connection, waking waits and delays, and joins the server's
  // threads. Called by the destructor.
  void stop() { http_.stop(); }

 private:
  HttpReply replyFor(const HttpRequest& request);

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  struct Script {
    std::deque<HttpReply> replies;
    bool lastServed = false;  // the one reply left has answered at least once
  };
  std::map<std::string, Script> queued_;
  std::map<std::string, Handler> handlers_;
  std::vector<HttpRequest> requests_;
  std::vector<std::string> problems_;
  test::LocalHttpServer http_;  // last: it stops, and its threads end, before the rest goes
};

}  // namespace oskavel
