#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <string>

#include "settings/ChairsTabTexts.h"
#include "ui/Alert.h"

namespace oskavel {

class ChairsTab;
class SettingsChair;

// The "Oskavels" tab as the application runs it: the saved chairs from the
// controller, rename and forget through modal alerts (the store's errors as their
// informative text), the connected chair's firmware and last automatic recenter,
// and the buttons that get a chair's keys. Main thread.
class ChairsTabPresenter {
 public:
  struct Hooks {
    SettingsChair* chair = nullptr;
    std::function<int(const Alert&)> runAlert;
    std::function<void()> importKeys;     // the key-import dialog
    std::function<void()> retryKeyFetch;  // "Get Keys Automatically"
    std::function<void()> refreshIcon;
    std::function<void()> refreshSettings;  // after an action that changed something
    // The last automatic recenter the tray icon noticed, and how long ago.
    std::function<std::optional<ChairsTabTexts::SeenCheck>()> lastCheck;
    std::function<void()> refit;  // the window takes the tab's new size
    // Whether a key server is set up; none or false: keys come in only by import, and
    // the texts say so instead of promising the internet.
    std::function<bool()> keyServerSetUp;
  };

  explicit ChairsTabPresenter(Hooks hooks);

  // The tab; the window owns it once it is added.
  ChairsTab* tab() const { return tab_; }
  void refresh();
  void renameChair(const std::string& serial);
  void forgetChair(const std::string& serial);

 private:
  std::optional<SavedChair> find(const std::string& serial);
  // A change the store refused: its error as the alert's text.
  void tellFailure(const char* message, const std::exception& error);
  void refreshAfterChange();
  bool keyServerSetUp() const { return hooks_.keyServerSetUp && hooks_.keyServerSetUp(); }

  Hooks hooks_;
  ChairsTab* tab_ = nullptr;
};

}  // namespace oskavel
