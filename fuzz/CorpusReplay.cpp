// Replays a seed corpus through a libFuzzer entry point, so ordinary builds keep the
// fuzz targets compiling and running. A seed longer than the fuzz runs take fails the
// replay: libFuzzer would cut it short.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// false when the seed is too long to be fuzzed whole.
bool replay(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() > OSKAVEL_FUZZ_MAX_LEN) {
    std::fprintf(stderr, "%s: %zu bytes, more than the %d a fuzz run takes\n", file.c_str(),
                 bytes.size(), OSKAVEL_FUZZ_MAX_LEN);
    return false;
  }
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int count = 0;
  bool fit = true;
  for (int i = 1; i < argc; ++i) {
    std::filesystem::path path(argv[i]);
    if (std::filesystem::is_directory(path)) {
      for (const auto& entry : std::filesystem::recursive_directory_iterator(path)) {
        if (entry.is_regular_file()) {
          fit = replay(entry.path()) && fit;
          ++count;
        }
      }
    } else {
      fit = replay(path) && fit;
      ++count;
    }
  }
  std::printf("replayed %d inputs\n", count);
  return count > 0 && fit ? 0 : 1;
}
