#pragma once

namespace oskavel {

// The input events the event poster counts for the usage statistics.
enum class CountedInput { scroll, zoom, click };

// Where the event poster counts its events; the application wires it to the usage
// log, so the engine does not depend on the usage subsystem. Called on the output
// thread; implementations must be quick and thread-safe.
class UsageCounter {
 public:
  virtual ~UsageCounter() = default;
  virtual void count(CountedInput kind) = 0;
};

}  // namespace oskavel
