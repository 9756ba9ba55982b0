#pragma once

#include <cassert>
#include <optional>
#include <utility>
#include <variant>

#include "account/AccountError.h"

namespace oskavel {

// The outcome of an account call: a value or an AccountError.
template <class T>
class AccountResult {
 public:
  AccountResult(T value) : outcome_(std::move(value)) {}
  AccountResult(AccountError error) : outcome_(std::move(error)) {}

  bool ok() const { return std::holds_alternative<T>(outcome_); }
  explicit operator bool() const { return ok(); }
  const T& value() const { return std::get<T>(outcome_); }
  const AccountError& error() const { return std::get<AccountError>(outcome_); }

 private:
  std::variant<T, AccountError> outcome_;
};

}  // namespace oskavel
