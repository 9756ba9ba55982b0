// Whether a new copy's program starts and is the version offered, before it replaces
// the one that works.
#include "app/update/LaunchCheck.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/common/TempDir.h"
#include "support/update/UpdateKit.h"

namespace oskavel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The stream is a temporary, closed at the end of its statement, so the text is on file before the
// mode is set and the program is started. A stream creates files without the executable bit.
void writeProgram(const fs::path& path, const std::string& text, unsigned mode) {
  std::ofstream(path) << text;
  fs::permissions(path, fs::perms(mode));
}

TEST(LaunchCheck, OnlyAProgramThatStartsAndNamesTheOfferedVersionPasses) {
  TempDir dir;
  const fs::path good = dir.path() / "good";
  writeProgram(good, fakeProgram("2.0"), 0755);
  fs::create_directory(dir.path() / "folder");
  // Points at the copy that passes, so it can only be refused for being a link.
  fs::create_symlink(good, dir.path() / "link");
  writeProgram(dir.path() / "plain", fakeProgram("2.0"), 0644);
  writeProgram(dir.path() / "other", fakeProgram("2.0", "Oskavel 1.9"), 0755);
  writeProgram(dir.path() / "fails", "#!/bin/sh\nexit 3\n", 0755);
  writeProgram(dir.path() / "crashes", "#!/bin/sh\nkill -SEGV $$\n", 0755);
  // exec puts sleep in the place of the shell, so the process that was started is the one that
  // hangs and ending it leaves no child behind.
  writeProgram(dir.path() / "hangs", "#!/bin/sh\nexec sleep 60\n", 0755);
  writeProgram(dir.path() / "no-interpreter", "#!/nonexistent/sh\n", 0755);

  const struct {
    const char* name;
    const char* text;  // empty: passes; else the start of the reason
  } cases[] = {
      {"good", ""},
      {"missing", "The new version can't be started (its program is not a file)"},
      {"folder", "The new version can't be started (its program is not a file)"},
      {"link", "The new version can't be started (its program is not a file)"},
      {"plain", "The new version can't be started (its program is not marked as executable)"},
      {"other", "The new version says it is “Oskavel 1.9”, not Oskavel 2.0"},
      {"fails", "The new version can't be started (it ended with status 3)"},
      {"crashes", "The new version can't be started (it crashed)"},
      {"hangs", "The new version can't be started (it didn't answer within 1 s)"},
      {"no-interpreter", "The new version can't be started ("},
  };
  // Each name is also the file's name, and "missing" is never written. The 500 ms limit appears as
  // "1 s" in the reason for "hangs". For "no-interpreter" only the opening bracket is fixed, since
  // the system words the rest.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString reason = LaunchCheck::check(dir.path() / c.name, QStringLiteral("2.0"), 500ms);
    const QString expected = QString::fromUtf8(c.text);
    if (expected.isEmpty()) {
      EXPECT_TRUE(reason.isEmpty()) << reason.toStdString();
    } else {
      EXPECT_TRUE(reason.startsWith(expected)) << reason.toStdString();
      EXPECT_TRUE(reason.endsWith(QStringLiteral(", so it wasn't installed.")))
          << reason.toStdString();
    }
  }
}

}  // namespace
}  // namespace oskavel
