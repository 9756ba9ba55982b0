// Which udev rule the Accessibility alert tells the user to copy: the installed one
// beside the application folder, else the source tree's for a build run where it was
// made, on real folders in a temporary directory and on this build's own layout.
#include "app/UinputRule.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/AppAlerts.h"
#include "support/common/TempDir.h"

namespace oskavel::test {
namespace {

namespace fs = std::filesystem;

// A program in <dir>/prefix/lib/oskavel, its installed copies in <dir>/prefix/lib/...,
// and a source tree at <dir>/source whose build folder holds the program.
const UinputRule::Layout layout{"../udev/rules.d", "../modules-load.d", "../../../source/udev"};

struct Files {
  bool installedRule, installedModule, sourceTree;
};

TEST(UinputRule, TheInstalledCopyIsNamedWhereItIsElseTheSourceTrees) {
  const struct {
    const char* name;
    Files files;
    bool names;  // the installed copy (else the source tree's)
  } cases[] = {
      {"installed", {true, true, false}, true},
      {"installed, and a source tree too", {true, true, true}, true},
      {"a build folder", {false, false, true}, false},
      {"half installed, from a build folder", {true, false, true}, false},
      {"nowhere", {false, false, false}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path root = fs::canonical(dir.path());
    const fs::path program = root / "prefix" / "lib" / "oskavel";
    fs::create_directories(program);
    const UinputRule installed{root / "prefix/lib/udev/rules.d" / UinputRule::ruleName,
                               root / "prefix/lib/modules-load.d" / UinputRule::moduleName};
    const UinputRule source{root / "source/udev" / UinputRule::ruleName,
                            root / "source/udev" / UinputRule::moduleName};
    const auto make = [](const fs::path& file) {
      fs::create_directories(file.parent_path());
      std::ofstream(file) << "KERNEL==\"uinput\"\n";
    };
    if (c.files.installedRule) {
      make(installed.rule);
    }
    if (c.files.installedModule) {
      make(installed.module);
    }
    if (c.files.sourceTree) {
      make(source.rule);
      make(source.module);
    }
    EXPECT_EQ(UinputRule::locate(program, layout), c.names ? installed : source);
  }
}

// The program as this build makes it, run from its build folder: the source tree's copy.
TEST(UinputRule, ABuildRunFromItsFolderNamesTheSourceTree) {
  const UinputRule located = UinputRule::locate(OSKAVEL_PROGRAM_DIR);
  const fs::path packaging = fs::canonical(OSKAVEL_PACKAGING_DIR);
  EXPECT_EQ(located.rule, packaging / "udev" / UinputRule::ruleName);
  EXPECT_EQ(located.module, packaging / "udev" / UinputRule::moduleName);
}

TEST(UinputRule, TheAlertGivesCommandsThatCopyTheNamedFiles) {
  const UinputRule rule{"/home/ada/.local/lib/udev/rules.d/60-oskavel-uinput.rules",
                        "/home/ada/My Apps/lib/modules-load.d/oskavel-uinput.conf"};
  const std::string text = AppAlerts::accessibility("", rule).informativeText.toStdString();
  EXPECT_NE(text.find("sudo install -m644 "
                      "/home/ada/.local/lib/udev/rules.d/60-oskavel-uinput.rules "
                      "/etc/udev/rules.d/\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("sudo install -m644 '/home/ada/My Apps/lib/modules-load.d/"
                      "oskavel-uinput.conf' /etc/modules-load.d/\n"),
            std::string::npos)
      << "a path with a space is one shell word";
  EXPECT_EQ(text.find("packaging/"), std::string::npos);
  EXPECT_EQ(UinputRule::standard().rule,
            fs::path("/usr/local/lib/udev/rules.d/60-oskavel-uinput.rules"));
}

}  // namespace
}  // namespace oskavel::test
