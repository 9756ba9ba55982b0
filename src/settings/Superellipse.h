#pragma once

#include <vector>

#include "settings/EdgePadModel.h"

namespace oskavel {

// The closed curve |x/X|^n + |y/Y|^n = 1 (n = max(1, shape)) through four extents
// (right, left, forward, back), as 160 points in degrees, counter-clockwise from
// the right. The pad draws its edge, ramp and seen curves with it.
std::vector<PadDegrees> superellipse(const PadSides& extents, double shape);

}  // namespace oskavel
