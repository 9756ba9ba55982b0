/*
 * Reports a CI run only when CI is exactly "true"; unset or "1" does not count.
 */
#include "support/common/Installed.h"

#include <cstdlib>
#include <string_view>

namespace oskavel {

bool runsOnCI() {
  const char* ci = std::getenv("CI");
  return ci && std::string_view(ci) == "true";
}

}  // namespace oskavel
