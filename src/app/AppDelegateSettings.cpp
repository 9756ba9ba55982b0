// The Settings window from the application's side: made once from the stored
// preferences, its controls written back through them, refreshed by the status timer.
#include "app/AppDelegate.h"
#include "app/AppShortcut.h"
#include "app/Version.h"
#include "app/update/UpdateCheck.h"
#include "app/update/Updater.h"
#include "platform/Defaults.h"
#include "settings/presenters/SettingsPresenter.h"

namespace oskavel {

// The presenter is built on the first call and kept, so its hooks outlive this call and must
// capture only the delegate, no locals. Later calls skip to opening the tab.
void AppDelegate::openSettings(const std::optional<QString>& tab) {
  if (!settings_) {
    SettingsPresenter::Hooks hooks;
    hooks.defaults = &defaults_;
    hooks.usage = env_.usage;
    hooks.withEngine = [this](const std::function<void(Engine&)>& body) {
      controller_->withEngine(body);
    };
    hooks.watchEngine = [this](const void* owner, std::optional<EngineWatch> watch) {
      controller_->watchEngine(owner, std::move(watch));
    };
    hooks.applyPreferences = [this] { applyPreferences(); };
    hooks.setShowInDock = [this](bool show) { setShowInDock(show); };
    hooks.showHelp = [this] { showHelp(); };
    // Decided once, at the first opening: the hook stays empty if updates are off at that moment.
    if (env_.updates && env_.updates->enabled()) {
      hooks.checkForUpdates = [this] { checkForUpdates(); };
    }
    const QString version = QStringLiteral(OSKAVEL_VERSION);
    hooks.version = version.isEmpty() ? QStringLiteral("?") : version;
    hooks.releaseNotes = Updater::bullets(Updater::bundledNotes(Updater::currentVersion()));
    hooks.chair = &controller_->settingsChair();
    hooks.runAlert = env_.runAlert;
    hooks.secrets = env_.secrets;
    hooks.network = env_.macNetwork;
    hooks.wifiBookkeeping = wifi_.get();
    hooks.importKeys = [this] { importKeys(); };
    hooks.retryKeyFetch = [this] { retryKeyFetch(); };
    hooks.refreshIcon = [this] { refreshIcon(); };
    hooks.keyServerSetUp = [this] { return !keyServerHost().empty(); };
    // The tab on show helps decide whether the status timer is needed, so each switch may start or
    // stop it.
    hooks.tabShown = [this] { followStatusTimer(); };
    // Turns the time of the last check into an age in seconds: seen at 117.5 with the clock at 120
    // gives 2.5. The animator's times must come from the same clock, which animTick passes to it.
    hooks.lastCheck = [this]() -> std::optional<ChairsTabTexts::SeenCheck> {
      const auto& seen = animator_.lastCheck();
      if (!seen) {
        return std::nullopt;
      }
      return ChairsTabTexts::SeenCheck{env_.clock() - seen->at, seen->result};
    };
    settings_ = std::make_unique<SettingsPresenter>(std::move(hooks));
  }
  settings_->open(tab);
  // Asked after opening, since the timer's need depends on what the window now shows.
  followStatusTimer();
}

void AppDelegate::refreshSettings() {
  if (settings_) {
    settings_->refresh();
  }
}

// Also reached through applyPreferences at launch, before any window exists, hence the check.
void AppDelegate::refreshSettingsPreferences() {
  if (settings_) {
    settings_->showPreferences();
  }
}

void AppDelegate::addSettingsShortcut() {
  // Ctrl+, opens the Settings window from any of the application's windows; the
  // status menu shows it beside "Settings…".
  new AppShortcut(
      Qt::CTRL | Qt::Key_Comma, [this] { openSettings(); }, this);
}

}  // namespace oskavel
