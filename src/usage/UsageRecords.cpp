/*
 * Finds the network a day was mostly spent on with one pass over its seconds.
 */
#include "usage/UsageRecords.h"

namespace oskavel {

std::optional<std::string> UsageDay::mainNetwork() const {
  std::optional<std::string> best;
  double most = 0;
  for (const auto& [network, seconds] : networkSeconds) {
    // On a tie the first network in key order stays.
    if (!best || seconds > most) {
      best = network;
      most = seconds;
    }
  }
  return best;
}

}  // namespace oskavel
