// Which desktop entry takes oskavel:// links, read from real XDG folders in a temporary
// directory the way xdg-open, GIO and KDE read them.
#include "platform/linux/XdgSchemeRegistry.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "support/common/ScopedEnv.h"
#include "support/common/TempDir.h"

namespace oskavel {
namespace {

namespace fs = std::filesystem;

// Serves both as the file name below applications/ and as the value written in the lists. The two
// must agree for a list entry to count as installed.
constexpr const char* ours = "ch.oskavel.Oskavel.desktop";

// Builds the XDG folders a case needs below one temporary directory. Tests write entries and lists
// with entry() and write(), then ask a registry that is given dirs() instead of the real
// environment.
class XdgSchemeRegistryTest : public ::testing::Test {
 protected:
  XdgDirs dirs() const {
    // Only paths are put together here. The folders may be absent, as in the case with nothing
    // installed.
    XdgDirs d;
    d.configHome = root.path() / "config";
    d.configDirs = {root.path() / "etc-xdg"};
    d.dataHome = root.path() / "data";
    d.dataDirs = {root.path() / "usr-local", root.path() / "usr"};
    // Lower case, as it forms the start of the file name gnome-mimeapps.list.
    d.desktops = {"gnome"};
    return d;
  }

  void write(const fs::path& path, const std::string& text) const {
    // An ofstream doesn't create folders, so they come first. The stream is a temporary and is
    // closed at the end of its statement, so the text is on disk before anything reads it.
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
  }

  // A desktop entry in an applications folder, declaring the given types.
  void entry(const fs::path& dataDir, const std::string& id, const std::string& types,
             bool hidden = false) const {
    // The types go in verbatim, so callers write the closing semicolon themselves. Hidden=true
    // marks an entry as deleted in the desktop entry format, though its file is there.
    write(dataDir / "applications" / id, "[Desktop Entry]\nType=Application\nName=" + id +
                                             "\nExec=true %u\nMimeType=" + types + "\n" +
                                             (hidden ? "Hidden=true\n" : ""));
  }

  std::optional<std::string> handler() const {
    // A new registry for each question, so no answer can carry over from an earlier case.
    return XdgSchemeRegistry(ours, dirs()).handler("oskavel");
  }

  TempDir root;
};

TEST_F(XdgSchemeRegistryTest, FindsTheHandlerAsTheDesktopWould) {
  struct Case {
    const char* what;
    // Runs later, inside the loop, once the root has been emptied. The lambdas capture by
    // reference, so usr and home have to outlive the table.
    std::function<void()> arrange;
    std::optional<std::string> handler;
  };
  const fs::path usr = root.path() / "usr";
  const fs::path home = root.path() / "data";
  const Case cases[] = {
      {"nothing installed", [] {}, std::nullopt},
      {"our entry declares the scheme, no database yet",
       [&] { entry(home, ours, "x-scheme-handler/oskavel;"); }, ours},
      {"our entry without the scheme", [&] { entry(home, ours, "text/plain;"); }, std::nullopt},
      {"our entry hidden", [&] { entry(home, ours, "x-scheme-handler/oskavel;", true); },
       std::nullopt},
      {"the desktop database names ours",
       [&] {
         // The cache names only the id. The entry itself is installed beside it.
         entry(usr, ours, "x-scheme-handler/oskavel;");
         write(usr / "applications" / "mimeinfo.cache",
               "[MIME Cache]\nx-scheme-handler/oskavel=ch.oskavel.Oskavel.desktop;\n");
       },
       ours},
      {"a default elsewhere wins over our entry",
       [&] {
         // Ours lies in the user's own data folder, ahead of usr, and still loses: an explicit
         // default outranks the order of the folders.
         entry(home, ours, "x-scheme-handler/oskavel;");
         entry(usr, "other.desktop", "x-scheme-handler/oskavel;");
         write(root.path() / "config" / "mimeapps.list",
               "[Default Applications]\nx-scheme-handler/oskavel=other.desktop;\n");
       },
       "other.desktop"},
      {"a default that is not installed is passed over",
       [&] {
         // gone.desktop has no entry file, so the next id in the same line is taken.
         entry(home, ours, "x-scheme-handler/oskavel;");
         write(root.path() / "config" / "mimeapps.list",
               "[Default Applications]\nx-scheme-handler/oskavel=gone.desktop;" +
                   std::string(ours) + "\n");
       },
       ours},
      {"the desktop's own list comes first",
       [&] {
         entry(home, ours, "x-scheme-handler/oskavel;");
         entry(usr, "other.desktop", "x-scheme-handler/oskavel;");
         write(root.path() / "config" / "mimeapps.list",
               "[Default Applications]\nx-scheme-handler/oskavel=other.desktop\n");
         // The spaces around the equals sign and the missing semicolon belong to the case: both
         // have to be accepted.
         write(root.path() / "config" / "gnome-mimeapps.list",
               "[Default Applications]\nx-scheme-handler/oskavel = " + std::string(ours) + "\n");
       },
       ours},
      {"removed associations take our entry out",
       [&] {
         // The entry still declares the scheme. The removal in the list overrides that.
         entry(home, ours, "x-scheme-handler/oskavel;");
         write(root.path() / "config" / "mimeapps.list",
               "[Removed Associations]\nx-scheme-handler/oskavel=" + std::string(ours) + ";\n");
       },
       std::nullopt},
      {"an added association",
       [&] {
         // other.desktop declares only text/plain, so the association in the system-wide list is
         // what gives it the scheme.
         entry(usr, "other.desktop", "text/plain;");
         write(root.path() / "etc-xdg" / "mimeapps.list",
               "[Added Associations]\nx-scheme-handler/oskavel=other.desktop;\n");
       },
       "other.desktop"},
      {"a garbled list is ignored",
       [&] {
         // The list has a line before any group, a header left open, an empty key and stray bytes.
         // None of it may count, so the scheme declared by our entry decides.
         entry(home, ours, "x-scheme-handler/oskavel;");
         write(root.path() / "config" / "mimeapps.list",
               "x-scheme-handler/oskavel=other.desktop\n[Default Applications\n=\n\x01\xff\n");
       },
       ours},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from an empty root. remove_all() deletes the root as well, so it is made
    // again.
    fs::remove_all(root.path());
    fs::create_directories(root.path());
    c.arrange();
    EXPECT_EQ(handler(), c.handler);
    XdgSchemeRegistry registry(ours, dirs());
    // True only if the handler is ours: with other.desktop or no handler at all, the scheme counts
    // as not registered.
    EXPECT_EQ(registry.isRegistered("oskavel"), c.handler == std::optional<std::string>(ours));
  }
}

// One registry is asked before and after the entry appears, so it must not hold on to its first
// answer. Asking for another scheme shows that the entry counts only for what it declares.
TEST_F(XdgSchemeRegistryTest, AnInstallIsSeenOnTheNextQuestion) {
  XdgSchemeRegistry registry(ours, dirs());
  EXPECT_FALSE(registry.isRegistered("oskavel"));
  entry(root.path() / "data", ours, "x-scheme-handler/oskavel;");
  EXPECT_TRUE(registry.isRegistered("oskavel"));
  EXPECT_FALSE(registry.isRegistered("other"));
}

TEST_F(XdgSchemeRegistryTest, FoldersComeFromTheEnvironmentWithTheirDefaults) {
  ScopedEnv home("HOME", "/home/ada");
  ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
  // The XDG standard has relative paths ignored, so this falls back to .local/share below HOME. In
  // the list below, only the relative element is dropped and the order of the others stays.
  ScopedEnv data("XDG_DATA_HOME", "relative/is/ignored");
  ScopedEnv dataDirs("XDG_DATA_DIRS", "/opt/share:relative:/usr/share");
  ScopedEnv configDirs("XDG_CONFIG_DIRS", std::nullopt);
  // Split at the colon and put in lower case, in the order given.
  ScopedEnv desktop("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");
  const XdgDirs d = XdgDirs::fromEnvironment();
  EXPECT_EQ(d.configHome, fs::path("/home/ada/.config"));
  EXPECT_EQ(d.dataHome, fs::path("/home/ada/.local/share"));
  EXPECT_EQ(d.dataDirs, (std::vector<fs::path>{"/opt/share", "/usr/share"}));
  EXPECT_EQ(d.configDirs, (std::vector<fs::path>{"/etc/xdg"}));
  EXPECT_EQ(d.desktops, (std::vector<std::string>{"ubuntu", "gnome"}));
}

}  // namespace
}  // namespace oskavel
