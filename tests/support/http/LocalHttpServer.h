#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "support/http/HttpExchange.h"

namespace oskavel::test {

// An HTTP/1.1 server on 127.0.0.1 on a free port: the plumbing under the tests'
// stand-ins of remote services, which only say what to answer. cpp-httplib reads
// each request and writes each reply; `handler` gets every request on one of the
// server's threads (several may run at once) and its reply may wait first, drop the
// connection unanswered, or come later from another thread (`later`, `await`). Each
// connection carries one request (replies say "Connection: close"). Waits inside the
// server end when it stops; a request still waiting then is dropped.
class LocalHttpServer {
 public:
  using Handler = std::function<HttpReply(const HttpRequest&)>;
  class Later;

  explicit LocalHttpServer(Handler handler);
  ~LocalHttpServer();
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  uint16_t port() const { return port_; }
  // "http://127.0.0.1:<port>/"
  std::string url() const;

  // A reply to be given later, from any thread; a handler waits for it with `await`.
  std::shared_ptr<Later> later() const;
  // In a handler: waits until `reply` has been given and returns it; a dropped
  // connection when the server stops first.
  HttpReply await(const std::shared_ptr<Later>& reply) const;

  // Stops listening, wakes every wait and closes every connection, and joins the
  // server's threads. Called by the destructor.
  void stop();

 private:
  struct Shared;
  class Server;

  std::shared_ptr<Shared> shared_;
  std::unique_ptr<Server> server_;
  std::thread listener_;
  uint16_t port_ = 0;
};

// A reply that another thread gives later (a model on the Qt thread, a held request).
class LocalHttpServer::Later {
 public:
  // The first reply given counts; later ones are ignored. Safe from any thread, also
  // after the server has gone.
  void give(HttpReply reply);

 private:
  friend class LocalHttpServer;
  explicit Later(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

  std::shared_ptr<Shared> shared_;
  std::optional<HttpReply> reply_;  // guarded by the server's mutex
};

}  // namespace oskavel::test
