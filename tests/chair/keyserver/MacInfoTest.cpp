#include "chair/keyserver/MacInfo.h"

#include <gtest/gtest.h>

#include <QString>
#include <QSysInfo>
#include <fstream>

#include "support/common/TempDir.h"
#include "support/platform/MemoryDefaults.h"

namespace oskavel {
namespace {

void writeFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary);
  file << text;
}

// The CPU architecture the program was built for, which osText() puts last.
std::string arch() {
  return QSysInfo::buildCpuArchitecture().toStdString();
}

TEST(MacInfo, OsTextTakesTheDistributionAndItsVersionFromOsRelease) {
  struct Case {
    const char* name;
    const char* osRelease;
    std::string text;
  };
  // Each expected text ends in a space because arch() is appended to it. A missing version leaves
  // no double space, and a missing ID becomes "linux".
  const Case cases[] = {
      {"debian",
       "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\n"
       "VERSION_ID=\"12\"\nID=debian\n",
       "Linux debian 12 "},
      {"single quotes and comments", "# comment\nID='ubuntu'\nVERSION_ID='22.04'\n",
       "Linux ubuntu 22.04 "},
      {"rolling release without a version", "ID=arch\nBUILD_ID=rolling\n", "Linux arch "},
      {"no ID falls back to linux", "VERSION_ID=1\n", "Linux linux 1 "},
      {"empty file", "", "Linux linux "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MacInfo::osText(c.osRelease), c.text + arch());
  }
}

TEST(MacInfo, ReadsTheFirstOsReleaseThatExistsAndTheHardwareModel) {
  TempDir dir;
  MemoryDefaults defaults;
  writeFile(dir.path() / "os-release", "ID=fedora\nVERSION_ID=40\n");
  writeFile(dir.path() / "product_name", "ThinkPad X1 Carbon\n");
  // The first candidate doesn't exist, so the second is read.
  MacInfo info(defaults,
               {{dir.path() / "missing", dir.path() / "os-release"}, dir.path() / "product_name"});
  EXPECT_EQ(info.osVersion(), "Linux fedora 40 " + arch());
  EXPECT_EQ(info.model(), "ThinkPad X1 Carbon");
}

TEST(MacInfo, ModelIsUnknownWhenItCannotBeReadOrIsBlank) {
  TempDir dir;
  MemoryDefaults defaults;
  MacInfo missing(defaults, {{}, dir.path() / "product_name"});
  EXPECT_EQ(missing.model(), "unknown");
  writeFile(dir.path() / "blank", " \n");
  MacInfo blank(defaults, {{}, dir.path() / "blank"});
  EXPECT_EQ(blank.model(), "unknown");
  // The carriage return and the line feed each become a space, hence two in the result, and the
  // final line end is trimmed. The model is sent as a header, which has to stay on one line.
  writeFile(dir.path() / "broken", "Box\r\nX-Injected: 1\n");
  MacInfo broken(defaults, {{}, dir.path() / "broken"});
  EXPECT_EQ(broken.model(), "Box  X-Injected: 1");
}

TEST(MacInfo, InstallIdIsMadeOnceAndKept) {
  MemoryDefaults defaults;
  std::string first;
  {
    MacInfo info(defaults);
    first = info.installID();
    EXPECT_EQ(info.installID(), first);
  }
  // 32 hex digits and 4 hyphens. The version digit sits at index 14, after 8 digits, a hyphen, 4
  // digits and another hyphen.
  EXPECT_EQ(first.size(), 36u);
  EXPECT_EQ(first.find_first_not_of("0123456789abcdef-"), std::string::npos);
  EXPECT_EQ(first[14], '4');  // a random (version 4) UUID
  EXPECT_EQ(defaults.stringValue("keyServerInstallID"), first);
  // A new object on the same defaults stands for the next start of the program.
  MacInfo afterRestart(defaults);
  EXPECT_EQ(afterRestart.installID(), first);
  EXPECT_EQ(afterRestart.headers().at("X-Oskavel-Install"), first);
}

TEST(MacInfo, EmptyOrForeignStoredInstallIdIsReplaced) {
  // An integer under the ID's key is treated like a missing ID: a new one is made and written over
  // it.
  for (PrefValue stored : {PrefValue{std::string()}, PrefValue{int64_t{5}}}) {
    MemoryDefaults defaults;
    defaults.set("keyServerInstallID", stored);
    MacInfo info(defaults);
    EXPECT_EQ(info.installID().size(), 36u);
    EXPECT_EQ(defaults.stringValue("keyServerInstallID"), info.installID());
  }
}

}  // namespace
}  // namespace oskavel
