// `cmake --install` into a temporary prefix: the files a desktop expects, checked by
// the desktop's own validators, and the installed application answering a sign-in
// link through its desktop entry.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <sstream>

#include "app/FreshHome.h"
#include "app/UinputRule.h"
#include "app/update/AppFolder.h"
#include "support/common/ReadFile.h"
#include "support/common/TempDir.h"
#include "support/qt/SpinUntil.h"

namespace oskavel {
namespace {

namespace fs = std::filesystem;

const char* const appID = "ch.oskavel.Oskavel";

// The default exit code of -1 stands for a tool that did not start, timed out or crashed. No
// normal exit on this platform yields it, so a comparison with 0 is enough to catch all three.
struct ToolRun {
  int exitCode = -1;
  std::string output;
};

// Runs a tool to its end and returns its exit code with stdout and stderr merged in one text, so a
// failed expectation can print what the tool complained about.
ToolRun run(const QString& program, const QStringList& arguments,
            const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, arguments);
  // This is false after two minutes and also when the program could not be started, so a tool that
  // is not installed comes back as -1 with empty output. The kill is waited for, because a
  // QProcess should not be destroyed while its child still runs.
  if (!process.waitForFinished(120000)) {
    process.kill();
    process.waitForFinished();
    return {};
  }
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
          process.readAll().toStdString()};
}

// The value of `key` in the [Desktop Entry] group of a desktop file.
std::string entryValue(const fs::path& file, const std::string& key) {
  std::istringstream lines(readFile(file));
  std::string line;
  while (std::getline(lines, line)) {
    // The match has to begin at the start of the line and take in the equals sign: "Exec" finds
    // neither "TryExec=" nor a localized "Exec[de]=". The first match wins.
    if (line.rfind(key + "=", 0) == 0) {
      return line.substr(key.size() + 1);
    }
  }
  // An absent key and an absent file both read as empty.
  return {};
}

// An Exec value split as the desktop entry specification says, with %u replaced.
QStringList execArguments(const std::string& exec, const QString& url) {
  QStringList arguments;
  QString current;
  bool quoted = false;
  // Set once a quote has been seen, so that an empty quoted argument still counts: a "" b splits
  // into three arguments, while two spaces in a row add none.
  bool any = false;
  for (size_t i = 0; i < exec.size(); ++i) {
    const char c = exec[i];
    // A backslash escapes the next character only between quotes. Outside them it is an ordinary
    // character.
    if (quoted && c == '\\' && i + 1 < exec.size()) {
      current += QLatin1Char(exec[++i]);
    } else if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (c == ' ' && !quoted) {
      if (any || !current.isEmpty()) {
        arguments << current;
      }
      current.clear();
      any = false;
    } else {
      current += QLatin1Char(c);
    }
  }
  // The last argument has no space after it and is added here.
  if (any || !current.isEmpty()) {
    arguments << current;
  }
  // The link goes in after the splitting, so a space or quote inside it could not break it into
  // several arguments.
  arguments.replaceInStrings(QStringLiteral("%u"), url);
  return arguments;
}

// Each test gets its own temporary folder, which holds both the install prefix and the home
// folders, so tests share no installed files.
class Install : public ::testing::Test {
 protected:
  // Installs the build into `prefix` with `home` as the installing user's home.
  ToolRun install(const fs::path& prefix, const fs::path& home) {
    auto environment = QProcessEnvironment::systemEnvironment();
    // The install step may write below the user's configuration folder, as the user install test
    // shows, so both variables point into the temporary folder instead of the home of whoever runs
    // the tests.
    environment.insert(QStringLiteral("HOME"), QString::fromStdString(home));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(home / "config"));
    // CMake puts DESTDIR in front of the prefix, so a value inherited from a packaging build would
    // send the files elsewhere.
    environment.remove(QStringLiteral("DESTDIR"));
    return run(QStringLiteral(CMAKE_COMMAND),
               {QStringLiteral("--install"), QStringLiteral(BUILD_DIR), QStringLiteral("--prefix"),
                QString::fromStdString(prefix)},
               environment);
  }

  TempDir dir;
};

TEST_F(Install, LaysOutAnApplicationFolderAndWhatTheDesktopExpects) {
  const fs::path prefix = dir.path() / "prefix";
  const ToolRun installed = install(prefix, dir.path() / "home");
  ASSERT_EQ(installed.exitCode, 0) << installed.output;

  // The binary in its marked folder, and the link on the PATH to it.
  const fs::path app = prefix / "lib" / "oskavel";
  EXPECT_EQ(::access((app / "oskavel").c_str(), X_OK), 0);
  EXPECT_TRUE(fs::is_regular_file(app / AppFolder::markerName));
  ASSERT_TRUE(fs::is_symlink(prefix / "bin" / "oskavel"));
  EXPECT_EQ(fs::read_symlink(prefix / "bin" / "oskavel"), fs::path("../lib/oskavel/oskavel"));
  EXPECT_EQ(AppFolder::containing(prefix / "bin" / "oskavel"), fs::canonical(app));

  // Icons: the scalable mark and PNGs of their size.
  const fs::path icons = prefix / "share" / "icons" / "hicolor";
  EXPECT_TRUE(fs::is_regular_file(icons / "scalable" / "apps" / (std::string(appID) + ".svg")));
  for (int size : {48, 64, 128, 256}) {
    SCOPED_TRACE(size);
    const auto name = std::to_string(size) + "x" + std::to_string(size);
    const QImage icon(
        QString::fromStdString(icons / name / "apps" / (std::string(appID) + ".png")));
    EXPECT_EQ(icon.size(), QSize(size, size));
  }
  // The tray mark as symbolic icons, which a D-Bus tray recolours for its panel.
  for (const char* suffix : {"-symbolic.svg", "-inactive-symbolic.svg"}) {
    SCOPED_TRACE(suffix);
    const std::string svg = readFile(icons / "symbolic" / "apps" / (std::string(appID) + suffix));
    EXPECT_NE(svg.find("class=\"ColorScheme-Text\""), std::string::npos);
  }

  // The uinput rule and module in the system's folders below the prefix.
  EXPECT_NE(readFile(prefix / "lib" / "udev" / "rules.d" / "60-oskavel-uinput.rules")
                .find("TAG+=\"uaccess\""),
            std::string::npos);
  EXPECT_EQ(
      readFile(prefix / "lib" / "modules-load.d" / "oskavel-uinput.conf").find("\nuinput\n") !=
          std::string::npos,
      true);
  // The installed program's Accessibility alert names these copies.
  EXPECT_EQ(UinputRule::locate(app),
            (UinputRule{fs::canonical(prefix / "lib/udev/rules.d/60-oskavel-uinput.rules"),
                        fs::canonical(prefix / "lib/modules-load.d/oskavel-uinput.conf")}));

  // The menu entry handles the sign-in links and starts the installed binary; the
  // autostart entry starts it as a login launch.
  const fs::path entry = prefix / "share" / "applications" / (std::string(appID) + ".desktop");
  const fs::path autostart =
      prefix / "etc" / "xdg" / "autostart" / (std::string(appID) + ".desktop");
  const std::string binary = (prefix / "bin" / "oskavel").string();
  EXPECT_EQ(entryValue(entry, "Exec"), binary + " %u");
  EXPECT_EQ(entryValue(entry, "MimeType"), "x-scheme-handler/oskavel;");
  EXPECT_EQ(entryValue(entry, "Icon"), appID);
  EXPECT_EQ(entryValue(autostart, "Exec"), binary + " --login");

  for (const auto& file : {entry, autostart}) {
    SCOPED_TRACE(file.string());
    const ToolRun valid =
        run(QStringLiteral("desktop-file-validate"), {QString::fromStdString(file)});
    EXPECT_EQ(valid.exitCode, 0) << valid.output;
    EXPECT_EQ(valid.output, "");
  }
  const fs::path metainfo = prefix / "share" / "metainfo" / (std::string(appID) + ".metainfo.xml");
  const ToolRun valid = run(
      QStringLiteral("appstreamcli"),
      {QStringLiteral("validate"), QStringLiteral("--no-net"), QString::fromStdString(metainfo)});
  EXPECT_EQ(valid.exitCode, 0) << valid.output;
}

// With a prefix inside the installing user's home, the autostart entry belongs in that user's
// configuration folder, where the session looks for it, and not below the prefix in etc.
TEST_F(Install, AUserInstallStartsAtTheUsersLogin) {
  const fs::path home = dir.path() / "home";
  const fs::path prefix = home / ".local";
  const ToolRun installed = install(prefix, home);
  ASSERT_EQ(installed.exitCode, 0) << installed.output;
  const fs::path autostart = home / "config" / "autostart" / (std::string(appID) + ".desktop");
  EXPECT_EQ(entryValue(autostart, "Exec"), (prefix / "bin" / "oskavel").string() + " --login");
  EXPECT_FALSE(fs::exists(prefix / "etc"));
}

TEST_F(Install, ALinkOpenedThroughTheDesktopEntryReachesTheRunningInstance) {
  const fs::path prefix = dir.path() / "prefix";
  ASSERT_EQ(install(prefix, dir.path() / "home").exitCode, 0);

  // A user session of its own: home, XDG folders, no display, no chair, no input.
  const fs::path home = dir.path() / "user";
  QProcessEnvironment environment = freshHomeEnvironment(home);
  const OwnPorts ports;
  ports.addTo(environment);
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  environment.insert(QStringLiteral("OSKAVEL_EVENT_POSTER"), QStringLiteral("none"));
  environment.insert(QStringLiteral("VARNEL_PORT"), QString::fromStdString(home / "no-chair"));
  environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("oskavel.app.debug=true"));

  QProcess first;
  first.setProcessEnvironment(environment);
  first.setProcessChannelMode(QProcess::MergedChannels);
  first.start(QString::fromStdString(prefix / "bin" / "oskavel"), {});
  ASSERT_TRUE(first.waitForStarted(10000));
  const fs::path socket = instanceSocket(home);
  ASSERT_TRUE(spinUntil([&] { return fs::exists(socket); })) << "the first instance listens";

  // The browser opens the sign-in redirect with the desktop entry's Exec line.
  const fs::path entry = prefix / "share" / "applications" / (std::string(appID) + ".desktop");
  const QStringList exec = execArguments(
      entryValue(entry, "Exec"), QStringLiteral("oskavel://auth-callback?code=a1b2&state=c3d4"));
  ASSERT_EQ(exec.size(), 2);
  const ToolRun second = run(exec.front(), exec.mid(1), environment);
  EXPECT_EQ(second.exitCode, 0) << second.output;

  std::string output;
  EXPECT_TRUE(readUntil(first, output, "a later launch handed over a sign-in redirect")) << output;
  EXPECT_EQ(output.find("a1b2"), std::string::npos) << "the redirect's code is never logged";

  first.terminate();
  if (!first.waitForFinished(20000)) {
    first.kill();
    first.waitForFinished();
  }
  EXPECT_EQ(first.exitCode(), 0);
}

}  // namespace
}  // namespace oskavel
