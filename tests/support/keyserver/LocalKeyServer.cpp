#include "support/keyserver/LocalKeyServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <stdexcept>

#include "support/keyserver/RequestChecks.h"

namespace oskavel {

namespace {

constexpr std::size_t maxRequestBytes = 1 << 20;

std::string lowerCased(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string trimmed(const std::string& text) {
  auto begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) {
    return {};
  }
  auto end = text.find_last_not_of(" \t\r");
  return text.substr(begin, end - begin + 1);
}

// Parses the head of a request (request line and headers) into `request`.
bool parseHead(const std::string& head, HttpRequest& request) {
  std::size_t lineEnd = head.find("\r\n");
  std::string line = head.substr(0, lineEnd);
  std::size_t first = line.find(' ');
  std::size_t second = line.find(' ', first + 1);
  if (first == std::string::npos || second == std::string::npos) {
    return false;
  }
  request.method = line.substr(0, first);
  request.target = line.substr(first + 1, second - first - 1);
  request.path = request.target.substr(0, request.target.find('?'));
  std::size_t at = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
  while (at < head.size()) {
    std::size_t end = head.find("\r\n", at);
    if (end == std::string::npos) {
      end = head.size();
    }
    std::string header = head.substr(at, end - at);
    std::size_t colon = header.find(':');
    if (colon != std::string::npos) {
      request.headers[lowerCased(header.substr(0, colon))] = trimmed(header.substr(colon + 1));
    }
    at = end + 2;
  }
  return true;
}

const char* reasonPhrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 410:
      return "Gone";
    case 429:
      return "Too Many Requests";
    case 500:
      return "Internal Server Error";
    case 503:
      return "Service Unavailable";
    default:
      return "Status";
  }
}

void writeAll(int fd, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return;
    }
    sent += static_cast<std::size_t>(n);
  }
}

}  // namespace

LocalKeyServer::LocalKeyServer() {
  if (::pipe2(wakeFds_, O_CLOEXEC) != 0) {
    throw std::runtime_error("local key server: no pipe");
  }
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (listenFd_ < 0 ||
      ::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listenFd_, 16) != 0 ||
      ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("local key server: cannot listen on 127.0.0.1");
  }
  port_ = ntohs(address.sin_port);
  acceptThread_ = std::thread([this] { acceptLoop(); });
}

LocalKeyServer::~LocalKeyServer() {
  stop();
  for (int fd : wakeFds_) {
    if (fd >= 0) {
      ::close(fd);
    }
  }
}

std::string LocalKeyServer::url() const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/";
}

void LocalKeyServer::queue(const std::string& path, HttpReply reply) {
  std::lock_guard lock(mutex_);
  Script& script = queued_[path];
  if (script.lastServed) {
    script.replies.clear();
    script.lastServed = false;
  }
  script.replies.push_back(std::move(reply));
}

void LocalKeyServer::on(const std::string& path, Handler handler) {
  std::lock_guard lock(mutex_);
  handlers_[path] = std::move(handler);
}

void LocalKeyServer::checkRequests(bool on) {
  std::lock_guard lock(mutex_);
  checking_ = on;
}

std::vector<HttpRequest> LocalKeyServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

bool LocalKeyServer::waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

std::vector<std::string> LocalKeyServer::problems() const {
  std::lock_guard lock(mutex_);
  return problems_;
}

void LocalKeyServer::stop() {
  std::list<Connection> connections;
  {
    std::lock_guard lock(mutex_);
    if (stopping_) {
      return;
    }
    stopping_ = true;
  }
  changed_.notify_all();
  char byte = 1;
  (void)!::write(wakeFds_[1], &byte, 1);  // wakes every poll, never read
  if (acceptThread_.joinable()) {
    acceptThread_.join();
  }
  {
    std::lock_guard lock(mutex_);
    connections.splice(connections.end(), connections_);
  }
  for (Connection& connection : connections) {
    connection.thread.join();
  }
  if (listenFd_ >= 0) {
    ::close(listenFd_);
    listenFd_ = -1;
  }
}

void LocalKeyServer::acceptLoop() {
  for (;;) {
    pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeFds_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) {
        continue;
      }
      return;
    }
    if (fds[1].revents) {
      return;
    }
    int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      continue;
    }
    std::lock_guard lock(mutex_);
    if (stopping_) {
      ::close(fd);
      return;
    }
    connections_.push_back(Connection{std::thread([this, fd] { serve(fd); }), fd});
  }
}

bool LocalKeyServer::sleepFor(std::chrono::milliseconds wait) {
  std::unique_lock lock(mutex_);
  return !changed_.wait_for(lock, wait, [&] { return stopping_; });
}

void LocalKeyServer::serve(int fd) {
  std::string data;
  std::size_t headEnd = std::string::npos;
  std::size_t total = 0;
  HttpRequest request;
  bool complete = false;
  while (!complete && data.size() < maxRequestBytes) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {wakeFds_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0 && errno != EINTR) {
      break;
    }
    if (fds[1].revents) {
      break;
    }
    if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
      continue;
    }
    char buffer[4096];
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) {
      break;
    }
    data.append(buffer, static_cast<std::size_t>(n));
    if (headEnd == std::string::npos) {
      headEnd = data.find("\r\n\r\n");
      if (headEnd == std::string::npos) {
        continue;
      }
      if (!parseHead(data.substr(0, headEnd), request)) {
        break;
      }
      std::size_t length = 0;
      if (auto value = request.header("Content-Length")) {
        length = std::stoul(*value);
      }
      total = headEnd + 4 + length;
    }
    if (data.size() >= total) {
      request.body = data.substr(headEnd + 4, total - headEnd - 4);
      complete = true;
    }
  }
  if (complete) {
    HttpReply reply = replyFor(request);
    if (sleepFor(reply.delay) && reply.action == HttpReply::Action::reply) {
      std::string response = "HTTP/1.1 " + std::to_string(reply.status) + " " +
                             reasonPhrase(reply.status) + "\r\nContent-Type: " + reply.contentType +
                             "\r\nContent-Length: " + std::to_string(reply.body.size()) +
                             "\r\nConnection: close\r\n\r\n" + reply.body;
      writeAll(fd, response);
      ::shutdown(fd, SHUT_WR);
    }
  }
  ::close(fd);
}

HttpReply LocalKeyServer::replyFor(const HttpRequest& request) {
  Handler handler;
  std::optional<HttpReply> scripted;
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
    if (checking_) {
      if (auto problem = keyServerRequestProblem(request)) {
        problems_.push_back(request.path + ": " + *problem);
        changed_.notify_all();
        return HttpReply::error(400, "bad_request", *problem);
      }
    }
    for (auto& [path, script] : queued_) {
      if (!request.path.ends_with("/" + path) || script.replies.empty()) {
        continue;
      }
      scripted = script.replies.front();
      if (script.replies.size() > 1 || handlers_.count(path)) {
        script.replies.pop_front();
      } else {
        script.lastServed = true;
      }
      break;
    }
    if (!scripted) {
      for (auto& [path, candidate] : handlers_) {
        if (request.path.ends_with("/" + path)) {
          handler = candidate;
          break;
        }
      }
    }
  }
  changed_.notify_all();
  if (scripted) {
    return *scripted;
  }
  if (handler) {
    return handler(request);
  }
  return HttpReply::error(404, "not_found", "nothing scripted for " + request.path);
}

}  // namespace oskavel
