#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/keyserver/HttpExchange.h"

namespace oskavel {

// A small HTTP server on 127.0.0.1 on a free port that stands in for the key server.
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

  uint16_t port() const { return port_; }
  // "http://127.0.0.1:<port>/"
  std::string url() const;

  // Replies for requests whose path (below any base path) ends in `path`, such as
  // "v1/keys". Queued replies come first, in order; the last one is kept for
  // further requests unless a handler is set, until a new one is queued.
  void queue(const std::string& path, HttpReply reply);
  void on(const std::string& path, Handler handler);

  // Turns the request checks off (for tests that send what the server would refuse).
  void checkRequests(bool on);

  std::vector<HttpRequest> requests() const;
  // Waits until at least `count` requests have been received, or the timeout.
  bool waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;
  // Every failed check so far, as "<path>: <what>".
  std::vector<std::string> problems() const;

  // Closes the listening socket and every connection, waking waits and delays, and
  // joins the threads. Called by the destructor.
  void stop();

 private:
  struct Connection {
    std::thread thread;
    int fd = -1;
  };

  void acceptLoop();
  void serve(int fd);
  HttpReply replyFor(const HttpRequest& request);
  bool sleepFor(std::chrono::milliseconds wait);  // false when stopped

  int listenFd_ = -1;
  int wakeFds_[2] = {-1, -1};
  uint16_t port_ = 0;
  std::thread acceptThread_;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool stopping_ = false;
  bool checking_ = true;
  struct Script {
    std::deque<HttpReply> replies;
    bool lastServed = false;  // the one reply left has answered at least once
  };
  std::map<std::string, Script> queued_;
  std::map<std::string, Handler> handlers_;
  std::vector<HttpRequest> requests_;
  std::vector<std::string> problems_;
  std::list<Connection> connections_;
};

}  // namespace oskavel
