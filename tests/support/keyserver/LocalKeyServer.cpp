/*
 * Answers HTTP requests from queued replies or handlers and keeps a log of what came in. The HTTP
 * server hands a request to replyFor, which records and checks it, then picks a queued reply, else
 * a handler, else 404. One mutex guards the scripts and logs, which tests read and change while
 * requests are served.
 */
#include "support/keyserver/LocalKeyServer.h"

#include "support/keyserver/RequestChecks.h"

namespace oskavel {

LocalKeyServer::LocalKeyServer()
    : http_([this](const HttpRequest& request) { return replyFor(request); }) {}

LocalKeyServer::~LocalKeyServer() {
  stop();
}

void LocalKeyServer::queue(const std::string& path, HttpReply reply) {
  std::lock_guard lock(mutex_);
  Script& script = queued_[path];
  // A leftover reply that has already answered gives way to the new one: queue A, serve A twice,
  // queue B, and the next request gets B. Had A not been served yet, B would wait behind it.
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

HttpReply LocalKeyServer::replyFor(const HttpRequest& request) {
  Handler handler;
  std::optional<HttpReply> scripted;
  {
    std::lock_guard lock(mutex_);
    // Recorded before the check, so waitForRequests counts refused requests too.
    requests_.push_back(request);
    if (auto problem = keyServerRequestProblem(request)) {
      problems_.push_back(request.path + ": " + *problem);
      changed_.notify_all();
      return HttpReply::error(400, "bad_request", *problem);
    }
    for (auto& [path, script] : queued_) {
      if (!request.path.ends_with("/" + path) || script.replies.empty()) {
        continue;
      }
      scripted = script.replies.front();
      // With a handler on this path even the last reply is removed, so later requests reach the
      // handler.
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
  // The handler runs as a copy with the mutex released, so it may call requests() or queue() on
  // this object without a deadlock.
  if (handler) {
    return handler(request);
  }
  return HttpReply::error(404, "not_found", "nothing scripted for " + request.path);
}

}  // namespace oskavel
