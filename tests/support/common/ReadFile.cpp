#include "support/common/ReadFile.h"

#include <fstream>
#include <sstream>

namespace oskavel {

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace oskavel
