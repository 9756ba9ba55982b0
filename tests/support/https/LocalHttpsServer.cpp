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
    response.status = it->second.status;
    response.set_content(it->second.body, it->second.contentType.c_str());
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
  if (thread_.joinable()) {
    server_->stop();
    thread_.join();
  }
}

}  // namespace oskavel
