#include "support/https/LocalHttpsServer.h"

#include <httplib.h>

#include <stdexcept>

#include "support/http/HttplibListener.h"

namespace oskavel {

LocalHttpsServer::LocalHttpsServer()
    : server_(std::make_unique<httplib::SSLServer>(authority_.serverCertificate(),
                                                   authority_.serverKey())) {
  if (!server_->is_valid()) {
    throw std::runtime_error("the HTTPS server could not be set up");
  }
  server_->Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
    std::lock_guard lock(mutex_);
    ++counts_[request.path];
    auto it = replies_.find(request.path);
    if (it == replies_.end()) {
      response.status = 404;
      return;
    }
    const Reply& reply = it->second;
    response.status = reply.status;
    if (!reply.location.empty()) {
      response.set_header("Location", reply.location);
    }
    if (reply.dripEvery.count() <= 0) {
      response.set_content(reply.body, reply.contentType.c_str());
      return;
    }
    // One byte per wait, until the body is out or the server stops.
    response.set_content_provider(
        reply.body.size(), reply.contentType.c_str(),
        [this, body = reply.body, every = reply.dripEvery](size_t offset, size_t,
                                                           httplib::DataSink& sink) {
          std::unique_lock wait(mutex_);
          if (stopped_.wait_for(wait, every, [this] { return stopping_; })) {
            return false;
          }
          wait.unlock();
          sink.write(body.data() + offset, 1);
          return true;
        });
  });
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) {
    throw std::runtime_error("the HTTPS server could not listen");
  }
  thread_ = test::listenOnItsThread(*server_);
}

LocalHttpsServer::~LocalHttpsServer() {
  stop();
}

std::string LocalHttpsServer::url(const std::string& path) const {
  return "https://127.0.0.1:" + std::to_string(port_) + path;
}

void LocalHttpsServer::serve(const std::string& path, Reply reply) {
  std::lock_guard lock(mutex_);
  replies_[path] = std::move(reply);
}

int LocalHttpsServer::requests(const std::string& path) const {
  std::lock_guard lock(mutex_);
  auto it = counts_.find(path);
  return it == counts_.end() ? 0 : it->second;
}

void LocalHttpsServer::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  stopped_.notify_all();
  if (thread_.joinable()) {
    server_->stop();
    thread_.join();
  }
}

}  // namespace oskavel
