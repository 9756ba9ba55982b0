#pragma once

#include <optional>
#include <string>
#include <utility>

namespace oskavel {

// The failure of an account operation. `message` is the user's text; `status` the
// HTTP status of the backend's reply, 0 when there was none. `transport` tells a
// request that got no reply apart from an error the client raised itself, which
// both carry status 0 but read differently to the user.
struct AccountError {
  AccountError(std::string message_, std::optional<std::string> code_ = std::nullopt,
               int status_ = 0, bool transport_ = false)
      : message(std::move(message_)),
        code(std::move(code_)),
        status(status_),
        transport(transport_) {}

  std::string message;
  std::optional<std::string> code;
  int status = 0;
  bool transport = false;

  bool operator==(const AccountError&) const = default;

  static AccountError transportFailure(std::string message) {
    return AccountError{std::move(message), std::nullopt, 0, true};
  }
};

}  // namespace oskavel
