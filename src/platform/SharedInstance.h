#pragma once

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>

namespace oskavel {

// The slot behind a type's process-wide instance (`T::installShared`, `T::shared`).
// The application builds the instance and installs it once at start-up; from then on
// every thread reads the same one. It is never destroyed: it outlives the event loop,
// so nothing of Qt is torn down after the application object has gone.
//
// A slot is constant-initialised, so it can be read before main() runs (it then
// throws, as before any install).
template <class T>
class SharedInstance {
 public:
  explicit constexpr SharedInstance(const char* typeName) : typeName_(typeName) {}
  SharedInstance(const SharedInstance&) = delete;
  SharedInstance& operator=(const SharedInstance&) = delete;

  // Takes the instance for the rest of the process. Throws std::logic_error for an
  // empty pointer or a second install (the first one stays).
  void install(std::unique_ptr<T> instance) {
    if (!instance) {
      throw std::logic_error(std::string(typeName_) + "::installShared needs an instance");
    }
    T* expected = nullptr;
    if (!instance_.compare_exchange_strong(expected, instance.get(), std::memory_order_acq_rel)) {
      throw std::logic_error(std::string(typeName_) + "::installShared called twice");
    }
    instance.release();  // kept for the life of the process
  }

  // The installed instance; std::logic_error before the install.
  T& get() const {
    T* instance = instance_.load(std::memory_order_acquire);
    if (!instance) {
      throw std::logic_error(std::string(typeName_) + "::shared used before installShared");
    }
    return *instance;
  }

  bool installed() const { return instance_.load(std::memory_order_acquire) != nullptr; }

 private:
  const char* typeName_;
  std::atomic<T*> instance_{nullptr};
};

}  // namespace oskavel
