// Linked into every test program (see oskavel_test): before main() the program gets a
// home of its own and nothing of the desktop of whoever runs the tests, so that two
// runs on one machine share no file, bus or display, and a test reads the same machine
// everywhere:
// - HOME, the XDG folders and the runtime folder in a fresh temporary folder, removed
//   at exit (so the user's preferences, data, logs, keyring and single-instance socket
//   are never touched, and libdbus writes no session-bus files into the real home);
// - both D-Bus buses at sockets that do not exist (no session bus is started on demand,
//   no installed system service answers); a test that needs a bus starts its own
//   (support/dbus/PrivateBus.h, support/secretservice);
// - no display and no desktop session (window tests run offscreen or on their own
//   Xvfb, which sets DISPLAY);
// - the C.UTF-8 locale, the UTC zone, and fonts only from fonts-dejavu-core's folder
//   (scripts/install-deps installs it), whatever else the machine has; tests of other
//   locales or zones set them themselves.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

class IsolatedEnvironment {
 public:
  IsolatedEnvironment() {
    for (const char* name :
         {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP",
          "XDG_SESSION_TYPE", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID",
          "LANGUAGE", "LC_ALL"}) {
      ::unsetenv(name);
    }
    unsetLocaleCategories();
    set("LANG", "C.UTF-8");
    set("TZ", "UTC");
    // Without a folder of its own (a full disk) no bus is reachable either.
    set("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/no-session-bus");
    set("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/no-system-bus");

    std::string pattern = (fs::temp_directory_path() / "oskavel-home-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      return;  // the tests that need a folder fail on their own TempDir then
    }
    home_ = pattern;
    const fs::path runtime = home_ / "run";
    std::error_code ignored;
    fs::create_directories(runtime, ignored);
    fs::permissions(runtime, fs::perms::owner_all, ignored);
    set("HOME", home_);
    set("XDG_CONFIG_HOME", home_ / ".config");
    set("XDG_DATA_HOME", home_ / ".local" / "share");
    set("XDG_STATE_HOME", home_ / ".local" / "state");
    set("XDG_CACHE_HOME", home_ / ".cache");
    set("XDG_RUNTIME_DIR", runtime);
    set("FONTCONFIG_FILE", fontConfiguration());
  }

  ~IsolatedEnvironment() {
    if (!home_.empty()) {
      std::error_code ignored;
      fs::remove_all(home_, ignored);
    }
  }

  IsolatedEnvironment(const IsolatedEnvironment&) = delete;
  IsolatedEnvironment& operator=(const IsolatedEnvironment&) = delete;

 private:
  static void set(const char* name, const fs::path& value) { ::setenv(name, value.c_str(), 1); }

  // LC_CTYPE, LC_TIME and the others, whatever the caller's shell set.
  static void unsetLocaleCategories() {
    std::vector<std::string> names;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const std::string text = *entry;
      if (text.rfind("LC_", 0) == 0) {
        names.push_back(text.substr(0, text.find('=')));
      }
    }
    for (const auto& name : names) {
      ::unsetenv(name.c_str());
    }
  }

  // The system's rules (aliases, hinting) over the DejaVu fonts alone.
  fs::path fontConfiguration() const {
    const fs::path file = home_ / "fonts.conf";
    std::ofstream(file) << "<?xml version=\"1.0\"?>\n"
                           "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                           "<fontconfig>\n"
                           "  <dir>/usr/share/fonts/truetype/dejavu</dir>\n"
                           "  <cachedir>/var/cache/fontconfig</cachedir>\n"
                           "  <cachedir>"
                        << (home_ / ".cache" / "fontconfig").string()
                        << "</cachedir>\n"
                           "  <include ignore_missing=\"yes\">/etc/fonts/conf.d</include>\n"
                           "</fontconfig>\n";
    return file;
  }

  fs::path home_;
};

const IsolatedEnvironment isolated;

}  // namespace
