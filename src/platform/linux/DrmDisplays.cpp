#include "platform/linux/DrmDisplays.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace oskavel {

namespace {

std::string firstLine(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

}  // namespace

std::optional<DisplayBounds> drmDisplayBounds(const std::filesystem::path& root) {
  std::error_code error;
  std::vector<std::filesystem::path> connectors;
  for (const auto& entry : std::filesystem::directory_iterator(root, error)) {
    connectors.push_back(entry.path());
  }
  std::sort(connectors.begin(), connectors.end());
  double width = 0;
  double height = 0;
  for (const auto& connector : connectors) {
    if (firstLine(connector / "status") != "connected") {
      continue;
    }
    // The first mode ("1920x1080") is the preferred one.
    std::string mode = firstLine(connector / "modes");
    size_t x = mode.find('x');
    if (x == std::string::npos || x == 0) {
      continue;
    }
    try {
      int w = std::stoi(mode.substr(0, x));
      int h = std::stoi(mode.substr(x + 1));
      if (w <= 0 || h <= 0 || w > 100000 || h > 100000) {
        continue;
      }
      width += w;
      height = std::max<double>(height, h);
    } catch (const std::exception&) {
      continue;
    }
  }
  if (width <= 0) {
    return std::nullopt;
  }
  return DisplayBounds{0, 0, width - 1, height - 1};
}

}  // namespace oskavel
