#pragma once

#include <string>

namespace oskavel {

// A new random (version 4) UUID as lower-case text with hyphens, 36 characters, drawn
// from the system's secure random source.
std::string makeRandomUUID();

}  // namespace oskavel
