#include "support/http/LocalHttpServer.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string_view>

#include "support/http/HttpConnection.h"
#include "support/http/HttplibListener.h"

namespace oskavel::test {

struct LocalHttpServer::Shared {
  Shared() {
    if (::pipe2(wake, O_CLOEXEC) != 0) {
      throw std::runtime_error("local HTTP server: no pipe");
    }
  }
  ~Shared() {
    ::close(wake[0]);
    ::close(wake[1]);
  }
  Shared(const Shared&) = delete;
  Shared& operator=(const Shared&) = delete;

  // Waits up to `span` unless the server stops first; false when it stopped.
  bool sleep(std::chrono::milliseconds span) {
    std::unique_lock lock(mutex);
    // wait_for returns the predicate's value, so the result is true only when the span passed
    // without a stop. A stop that came before the wait is seen at once.
    return !changed.wait_for(lock, span, [&] { return stopping; });
  }

  std::mutex mutex;
  std::condition_variable changed;
  bool stopping = false;
  int wake[2] = {-1, -1};  // written once at stop, never read: wakes every poll
};

namespace {

std::string_view trimmed(std::string_view text) {
  auto begin = text.find_first_not_of(" \t");
  // Text of blanks only has no character to keep, and substr would throw on npos.
  if (begin == std::string_view::npos) {
    return {};
  }
  return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

// The headers of a request's head, in the order they came.
HttpHeaders headersIn(std::string_view head) {
  HttpHeaders headers;
  // The first line break ends the request line. For "GET / HTTP/1.1\r\nHost: a\r\n\r\n" the loop
  // takes "Host: a", then finds end == at on the blank line and stops, so body bytes are not read
  // as headers.
  size_t at = head.find("\r\n");
  while (at != std::string_view::npos) {
    at += 2;
    size_t end = head.find("\r\n", at);
    if (end == std::string_view::npos || end == at) {
      break;
    }
    std::string_view line = head.substr(at, end - at);
    size_t colon = line.find(':');
    if (colon != std::string_view::npos) {
      headers.emplace_back(trimmed(line.substr(0, colon)), trimmed(line.substr(colon + 1)));
    }
    at = end;
  }
  return headers;
}

// The connection a server thread is serving; httplib hands its handlers no stream.
thread_local HttpConnection* serving = nullptr;

}  // namespace

// httplib's server, serving each accepted connection itself: on an HttpConnection
// (a stream that a stop wakes and that keeps the raw head), one request, then closed.
class LocalHttpServer::Server final : public httplib::Server {
 public:
  Server(Shared& shared, LocalHttpServer::Handler handler)
      : shared_(shared), handler_(std::move(handler)) {
    // A handler keeps its thread while it sleeps or awaits, so 16 waiting requests hold up the
    // next one.
    new_task_queue = [] { return new httplib::ThreadPool(16); };
    auto every = [this](const httplib::Request& request, httplib::Response& response) {
      respond(request, response);
    };
    Get(".*", every);
    Post(".*", every);
    Put(".*", every);
    Patch(".*", every);
    Delete(".*", every);
    Options(".*", every);
  }

 private:
  bool process_and_close_socket(socket_t sock) override {
    HttpConnection connection(sock, shared_.wake[0]);
    bool closed = false;
    serving = &connection;
    // The handlers run inside this call on the same thread, which is how respond() finds its
    // connection through `serving`.
    process_request(connection, /*close_connection=*/true, closed, [](httplib::Request&) {});
    serving = nullptr;
    connection.drop();
    ::close(sock);
    return true;
  }

  void respond(const httplib::Request& in, httplib::Response& out) {
    HttpConnection& connection = *serving;
    HttpRequest request;
    request.method = in.method;
    request.target = in.target;
    // "/a?x=1" gives "/a"; without a '?' find returns npos and the whole target is kept.
    request.path = in.target.substr(0, in.target.find('?'));
    request.headers = headersIn(connection.received());
    request.body = in.body;

    HttpReply reply = handler_(request);
    // The delay comes before the action, so a drop can be delayed too, and a stop during the delay
    // drops the connection whatever the action says.
    if ((reply.delay.count() > 0 && !shared_.sleep(reply.delay)) ||
        reply.action == HttpReply::Action::drop) {
      connection.drop();
      return;
    }
    out.status = reply.status;
    if (!reply.contentType.empty()) {
      out.set_header("Content-Type", reply.contentType);
    }
    for (const auto& [name, value] : reply.headers) {
      out.set_header(name, value);
    }
    out.body = std::move(reply.body);
  }

  Shared& shared_;
  LocalHttpServer::Handler handler_;
};

LocalHttpServer::LocalHttpServer(Handler handler)
    : shared_(std::make_shared<Shared>()),
      server_(std::make_unique<Server>(*shared_, std::move(handler))) {
  int port = server_->bind_to_any_port("127.0.0.1");
  if (port <= 0) {
    throw std::runtime_error("local HTTP server: cannot listen on 127.0.0.1");
  }
  port_ = static_cast<uint16_t>(port);
  listener_ = listenOnItsThread(*server_);
}

LocalHttpServer::~LocalHttpServer() {
  stop();
}

std::string LocalHttpServer::url() const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/";
}

std::shared_ptr<LocalHttpServer::Later> LocalHttpServer::later() const {
  return std::shared_ptr<Later>(new Later(shared_));
}

HttpReply LocalHttpServer::await(const std::shared_ptr<Later>& reply) const {
  std::unique_lock lock(shared_->mutex);
  // The predicate is checked before the first wait, so a reply given earlier returns at once, and
  // it wins over a stop.
  shared_->changed.wait(lock, [&] { return reply->reply_ || shared_->stopping; });
  return reply->reply_ ? *reply->reply_ : HttpReply::dropped();
}

void LocalHttpServer::Later::give(HttpReply reply) {
  {
    std::lock_guard lock(shared_->mutex);
    if (!reply_) {
      reply_ = std::move(reply);
    }
  }
  // Every waiter shares this condition variable, so notify_one could wake one whose own condition
  // has not changed.
  shared_->changed.notify_all();
}

void LocalHttpServer::stop() {
  {
    std::lock_guard lock(shared_->mutex);
    // Set under the mutex, so a waiter cannot test the flag, miss the notification and then go to
    // sleep.
    shared_->stopping = true;
  }
  shared_->changed.notify_all();
  char byte = 1;
  (void)!::write(shared_->wake[1], &byte, 1);
  // The waits are woken first because httplib finishes its pool threads before the listening loop
  // returns; a handler still waiting would block the join below.
  server_->stop();
  if (listener_.joinable()) {
    listener_.join();
  }
}

}  // namespace oskavel::test
