#pragma once

#include <filesystem>
#include <string>

namespace oskavel {

// The whole text of a file, empty when it cannot be read.
std::string readFile(const std::filesystem::path& path);

}  // namespace oskavel
