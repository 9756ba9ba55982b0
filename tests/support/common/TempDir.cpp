/*
 * Creates a uniquely named folder under the system's temporary directory and removes it with its
 * contents when the object goes.
 */
#include "support/common/TempDir.h"

#include <stdlib.h>

#include <stdexcept>
#include <system_error>

namespace oskavel {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "oskavel-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so `pattern` then holds the real path.
  if (!::mkdtemp(pattern.data())) {
    throw std::runtime_error("cannot create a temporary folder");
  }
  path_ = pattern;
}

TempDir::~TempDir() {
  // Taking an error code keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace oskavel
