#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "support/https/TestAuthority.h"

namespace httplib {
class SSLServer;
}

namespace oskavel {

// An HTTPS server on 127.0.0.1 (a free port) with a certificate from its own test
// authority, serving scripted replies by path; for the updater's feed and archives.
class LocalHttpsServer {
 public:
  struct Reply {
    int status = 200;
    std::string body;
    std::string contentType = "application/octet-stream";
    // Sent as the Location header (with a 3xx status: a redirect) when not empty.
    std::string location = {};
    // When positive, the body goes out one byte at a time with this wait before
    // each: a server that is slow but never silent for long.
    std::chrono::milliseconds dripEvery{0};
  };

  LocalHttpsServer();
  ~LocalHttpsServer();
  LocalHttpsServer(const LocalHttpsServer&) = delete;
  LocalHttpsServer& operator=(const LocalHttpsServer&) = delete;

  int port() const { return port_; }
  // "https://127.0.0.1:<port>" + path.
  std::string url(const std::string& path) const;
  // TLS settings under which a client trusts this server.
  QSslConfiguration clientConfiguration() const { return authority_.clientConfiguration(); }

  void serve(const std::string& path, Reply reply);
  // Requests received for a path so far.
  int requests(const std::string& path) const;

  void stop();

 private:
  TestAuthority authority_;
  std::unique_ptr<httplib::SSLServer> server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable stopped_;
  bool stopping_ = false;
  std::map<std::string, Reply> replies_;
  std::map<std::string, int> counts_;
};

}  // namespace oskavel
