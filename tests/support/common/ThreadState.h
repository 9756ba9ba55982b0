#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace oskavel {

// What /proc tells of this process's own threads, for tests of threads that sleep.

// Whether thread `tid` sleeps in one of these system calls at this moment.
bool sleepsIn(pid_t tid, const std::vector<long>& calls);

// Context switches so far (voluntary or not: each is a wake-up) of the thread of this
// process with that name; none when there is no such thread.
std::optional<int64_t> wakeupsOfThread(const std::string& name);

struct RaisedWait {
  bool asleep = false;  // the waiter was seen sleeping in its wait before the raise
  bool ended = false;   // the wait ended within ten seconds of the raise
  bool result = false;  // what the wait returned
};

// Runs `wait` on a thread of its own and calls `raise` only once that thread sleeps
// in one of the system calls `calls`, so that the raise is what ends the wait. A
// wait that does not end is left running: whatever it uses must be shared with it.
RaisedWait raiseWhileAsleep(std::function<bool()> wait, const std::function<void()>& raise,
                            std::vector<long> calls);

}  // namespace oskavel
