#pragma once

#include <sys/types.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

namespace oskavel {

// What /proc tells of this process's own threads, for tests of threads that sleep.

// Whether thread `tid` sleeps in one of these system calls at this moment.
bool sleepsIn(pid_t tid, std::initializer_list<long> calls);

// Context switches so far (voluntary or not: each is a wake-up) of the thread of this
// process with that name; none when there is no such thread.
std::optional<int64_t> wakeupsOfThread(const std::string& name);

}  // namespace oskavel
