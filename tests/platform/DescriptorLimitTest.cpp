#include "platform/DescriptorLimit.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <system_error>
#include <vector>

#include "platform/DataFile.h"
#include "support/common/TempDir.h"

namespace oskavel {
namespace {

// Many connections at the soft limit of 1024 left no descriptor for the saves: raised to
// the hard limit, the same number of open descriptors leaves room.
TEST(DescriptorLimit, RaisingToTheHardLimitLeavesTheSavesRoom) {
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  if (saved.rlim_max != RLIM_INFINITY && saved.rlim_max < 256) {
    GTEST_SKIP() << "the hard limit leaves no room to test";
  }
  rlimit low = saved;
  low.rlim_cur = 64;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  std::vector<int> held;
  for (int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC); fd >= 0;
       fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) {
    held.push_back(fd);  // what idle connections would hold
  }
  TempDir dir;
  EXPECT_THROW(DataFile::writeAtomically(dir.path() / "usage.json", "{}"), std::system_error);

  EXPECT_EQ(DescriptorLimit::raiseToHard(), saved.rlim_max);
  EXPECT_NO_THROW(DataFile::writeAtomically(dir.path() / "usage.json", "{}"));
  for (int fd : held) {
    ::close(fd);
  }
  ::setrlimit(RLIMIT_NOFILE, &saved);
}

}  // namespace
}  // namespace oskavel
