#pragma once

namespace oskavel {

// Lets screen readers read the Activity window's drawn parts: each tile's caption and
// value, the goal's progress, and every bar of the chart by its day and value.
// Installed once per process; later calls do nothing.
void installActivityAccessibility();

}  // namespace oskavel
