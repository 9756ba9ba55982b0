/*
 * Reads the system clock as seconds, keeping the fraction.
 */
#include "base/Date.h"

#include <chrono>

namespace oskavel {

Date Date::now() {
  using namespace std::chrono;
  return Date{duration<double>(system_clock::now().time_since_epoch()).count()};
}

}  // namespace oskavel
