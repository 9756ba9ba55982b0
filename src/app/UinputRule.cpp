#include "app/UinputRule.h"

#include <system_error>

#include "app/UinputRuleBuild.h"

namespace oskavel {

namespace {

namespace fs = std::filesystem;

// Without the ".." a user would have to think through.
fs::path tidy(const fs::path& path) {
  std::error_code error;
  fs::path made = fs::weakly_canonical(path, error);
  return error ? path.lexically_normal() : made;
}

UinputRule in(const fs::path& rules, const fs::path& modules) {
  return {tidy(rules / UinputRule::ruleName), tidy(modules / UinputRule::moduleName)};
}

bool exists(const UinputRule& rule) {
  std::error_code error;
  return fs::is_regular_file(rule.rule, error) && fs::is_regular_file(rule.module, error);
}

// A path as one shell word: quoted unless it holds only characters no shell reads.
std::string word(const fs::path& path) {
  const std::string text = path.string();
  if (!text.empty() && text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                              "0123456789/._-+") == std::string::npos) {
    return text;
  }
  std::string quoted = "'";
  for (char c : text) {
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return quoted + "'";
}

}  // namespace

UinputRule::Layout UinputRule::Layout::built() {
  return {OSKAVEL_INSTALLED_RULES, OSKAVEL_INSTALLED_MODULES, OSKAVEL_SOURCE_UDEV};
}

UinputRule UinputRule::locate(const fs::path& programFolder, const Layout& layout) {
  const UinputRule installed =
      in(programFolder / layout.installedRules, programFolder / layout.installedModules);
  if (exists(installed)) {
    return installed;
  }
  const UinputRule source =
      in(programFolder / layout.sourceTree, programFolder / layout.sourceTree);
  return exists(source) ? source : installed;
}

UinputRule UinputRule::standard() {
  const fs::path prefix = "/usr/local";
  return {prefix / OSKAVEL_UDEV_RULES_DIR / ruleName,
          prefix / OSKAVEL_MODULES_LOAD_DIR / moduleName};
}

std::string UinputRule::commands() const {
  return "sudo install -m644 " + word(rule) + " /etc/udev/rules.d/\n" + "sudo install -m644 " +
         word(module) + " /etc/modules-load.d/\n" +
         "sudo modprobe uinput && sudo udevadm control --reload && sudo udevadm trigger";
}

}  // namespace oskavel
