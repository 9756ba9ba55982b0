#pragma once

#include <filesystem>
#include <optional>

#include "platform/EventPoster.h"

namespace oskavel {

// The connected monitors as the kernel's DRM connectors list them (their preferred
// modes), laid side by side; for a session without an X display. None when no
// connected connector reports a mode.
std::optional<DisplayBounds> drmDisplayBounds(const std::filesystem::path& root = "/sys/class/drm");

}  // namespace oskavel
