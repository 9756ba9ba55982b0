#pragma once

#include <sys/resource.h>

namespace oskavel {

// The number of files the process may hold open at once.
struct DescriptorLimit {
  // Raises the soft limit to the hard one, as long-running services do: a peer that
  // holds many connections must not leave the data files' saves without a descriptor.
  // Nothing here waits on descriptors with select(), which could not see past 1024.
  // Returns the soft limit now in force (the old one when it could not be raised).
  static rlim_t raiseToHard();
};

}  // namespace oskavel
