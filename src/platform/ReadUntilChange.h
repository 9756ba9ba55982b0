#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "platform/InterfaceWatch.h"

namespace oskavel {

// A read of the machine's interfaces kept until the watch sees a change: the next
// ask after one reads again. Without a watch that follows changes, every ask reads.
// Used on the thread the watch counts its changes on.
template <class T>
class ReadUntilChange {
 public:
  ReadUntilChange(const InterfaceWatch* watch, std::function<T()> read)
      : watch_(watch), read_(std::move(read)) {}

  const T& get() {
    const bool watching = watch_ != nullptr && watch_->watching();
    const uint64_t now = watching ? watch_->changes() : 0;
    if (!watching || !readAt_ || *readAt_ != now) {
      value_ = read_();
      readAt_ = watching ? std::optional<uint64_t>(now) : std::nullopt;
    }
    return *value_;
  }

 private:
  const InterfaceWatch* watch_;
  std::function<T()> read_;
  std::optional<T> value_;
  std::optional<uint64_t> readAt_;
};

}  // namespace oskavel
