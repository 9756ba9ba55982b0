/*
 * Owns the settings window and connects its panel and tabs to the stored preferences, the engine
 * and the chair controller. A change by the user is written to the preferences first and then
 * applied through `applyPreferences`, so the store stays the one source for what is shown. In the
 * other direction, `refresh` has the window run the callbacks given to `addTab`, which read the
 * current values back into the tabs. The chair and Wi-Fi tabs have presenters of their own and
 * exist only when a chair controller was supplied.
 */
#include "settings/presenters/SettingsPresenter.h"

#include "chair/controller/SettingsChair.h"
#include "platform/Defaults.h"
#include "settings/ChairsTab.h"
#include "settings/EnginePreferences.h"
#include "settings/Preferences.h"
#include "settings/SettingsTabBar.h"
#include "settings/SettingsWindow.h"
#include "settings/WifiTab.h"
#include "settings/ZoomTab.h"
#include "settings/presenters/ChairsTabPresenter.h"
#include "settings/presenters/WifiTabPresenter.h"
#include "usage/Usage.h"

namespace oskavel {

SettingsPresenter::SettingsPresenter(Hooks hooks)
    : hooks_(std::move(hooks)),
      defaults_(*hooks_.defaults),
      window_(std::make_unique<SettingsWindow>(std::make_unique<ScrollEdgePanel>(
          EnginePreferences::edges(defaults_), EnginePreferences::defaultEdges,
          Preferences::speed.read(defaults_), Preferences::reverseScroll.read(defaults_),
          hooks_.clock))),
      panel_(&window_->scrollPanel()) {
  // The order matters: the panel is wired and filled before the tabs are added, and
  // `currentChanged` is connected last, so a tab change caused by adding tabs doesn't start a
  // refresh halfway through construction.
  wirePanel();
  showPreferences();
  addTabs();
  QObject::connect(&window_->tabBar(), &QTabBar::currentChanged, window_.get(), [this] {
    refresh();  // current at once, though nothing ticked while it was hidden
    if (hooks_.tabShown) {
      hooks_.tabShown();
    }
  });
}

// The watch registered under `panel_` holds callbacks that capture this presenter, so it is
// withdrawn before the window and its panel go away.
SettingsPresenter::~SettingsPresenter() {
  if (hooks_.watchEngine) {
    hooks_.watchEngine(panel_, std::nullopt);
  }
}

void SettingsPresenter::wirePanel() {
  ScrollEdgePanel& p = *panel_;
  p.onReverseChange = [this](bool on) {
    Preferences::reverseScroll.write(defaults_, on);
    hooks_.applyPreferences();
  };
  // Both values are stored before the single apply, so the engine doesn't get the new side
  // combined with the old direction.
  p.onSideChange = [this](bool sideSki, bool skiReversed) {
    Preferences::skiReversed.write(defaults_, skiReversed);
    Preferences::sideSki.write(defaults_, sideSki);
    hooks_.applyPreferences();
  };
  p.onChange = [this](const EdgeValues& values) { writeEdges(values); };
  p.onStopChange = [this](double forward, double back, double right, double left) {
    // The order has to match `Preferences::stops`, because the loop pairs them by index:
    // `gaps[2]`, the right gap, goes to `stops[2]`.
    const double gaps[] = {forward, back, right, left};
    for (size_t i = 0; i < Preferences::stops.size(); ++i) {
      Preferences::stops[i]->write(defaults_, gaps[i]);
    }
    hooks_.applyPreferences();
  };
  p.onSpeedChange = [this](double speed) {
    Preferences::speed.write(defaults_, speed);
    hooks_.applyPreferences();
  };
  // Recenter and the live view reach the engine directly, under the controller's lock.
  p.onRecenter = [this] { hooks_.withEngine([](Engine& engine) { engine.recenter(); }); };
  // `axes` is a local captured by reference, so `withEngine` has to run the function before it
  // returns. If it doesn't run it, the panel gets default-constructed axes.
  p.readAxes = [this] {
    AxisValues axes;
    hooks_.withEngine([&axes](Engine& engine) { axes = engine.moveAxes(); });
    return axes;
  };
  if (hooks_.watchEngine) {
    // Once the live view stands still it sleeps until the frames move the engine.
    p.watchAxes = [this](std::optional<ScrollEdgePanel::AxesWatch> watch) {
      // No watch means the panel no longer needs waking, so the registration under its key is
      // removed.
      if (!watch) {
        hooks_.watchEngine(panel_, std::nullopt);
        return;
      }
      // The first function decides whether the engine's axes have left the position held in
      // `watch`, which is moved in because it must outlast this call. The second one wakes the
      // panel.
      hooks_.watchEngine(panel_, EngineWatch{[watch = std::move(*watch)](const Engine& engine) {
                                               return ScrollEdgePanel::movedAway(watch,
                                                                                 engine.moveAxes());
                                             },
                                             [this] { panel_->axesMoved(); }});
    };
  }
}

void SettingsPresenter::writeEdges(const EdgeValues& values) {
  // All ten on every change, then the engine once.
  for (size_t i = 0; i < EdgeValues::count; ++i) {
    Preferences::edges[i]->write(defaults_, values[i]);
  }
  hooks_.applyPreferences();
}

void SettingsPresenter::addTabs() {
  // The window takes the tab over through `release`, while `zoom_` keeps a plain pointer for the
  // callbacks, valid as long as the window holds the tab.
  auto zoom = std::make_unique<ZoomTab>();
  zoom_ = zoom.get();
  zoom_->onPick = [this](int tag) { zoomRadio(tag); };
  window_->addTab(
      QString::fromUtf8(ZoomTab::title), QStringLiteral("zoom-in"), zoom.release(), [this] {
        // Off while "zoomDisabled" is missing or set; else keys or scroll.
        const bool off = Preferences::zoomDisabled.read(defaults_);
        // Off wins over the stored method: with zoom on, a true `zoomWithScroll` selects tag 2 and
        // a false one tag 1.
        zoom_->showSelected(off ? 0 : Preferences::zoomWithScroll.read(defaults_) ? 2 : 1);
      });

  addChairTabs();

  auto general = std::make_unique<GeneralTab>(hooks_.version, hooks_.releaseNotes);
  general_ = general.get();
  general_->onToggle = [this](GeneralTab::Switch which, bool on) { generalToggle(which, on); };
  general_->onHelp = [this] {
    if (hooks_.showHelp) {
      hooks_.showHelp();
    }
  };
  if (hooks_.checkForUpdates) {
    general_->setCheckForUpdates(hooks_.checkForUpdates);
  }
  window_->addTab(QString::fromUtf8(GeneralTab::title), QStringLiteral("preferences-system"),
                  general.release(), [this] {
                    // Read afresh on each refresh. Without a `usage` object its three flags are
                    // false, while the Dock switch still follows the stored preference.
                    GeneralTab::State state;
                    state.showInDock = Preferences::showInDock.read(defaults_);
                    Usage* usage = hooks_.usage;
                    state.reminders = usage && usage->remindersOn();
                    state.shareUsage = usage && usage->sharing();
                    state.remindersBlocked = usage && usage->remindersBlocked();
                    general_->show(state);
                    // The note that no notification service runs comes and goes.
                    window_->resizeTab(QString::fromUtf8(GeneralTab::title));
                  });
}

// Without a controller neither tab is added, and `chairs_` and `wifi_` stay null, which later code
// has to allow for.
void SettingsPresenter::addChairTabs() {
  if (!hooks_.chair) {
    return;
  }
  // Both presenters get the refresh of the whole window and not just of their own tab, because an
  // action in one, such as forgetting a chair, can change what the other shows.
  auto refresh = [this] { this->refresh(); };
  ChairsTabPresenter::Hooks chairs;
  chairs.chair = hooks_.chair;
  chairs.runAlert = hooks_.runAlert;
  chairs.importKeys = hooks_.importKeys;
  chairs.retryKeyFetch = hooks_.retryKeyFetch;
  chairs.refreshIcon = hooks_.refreshIcon;
  chairs.refreshSettings = refresh;
  chairs.lastCheck = hooks_.lastCheck;
  chairs.keyServerSetUp = hooks_.keyServerSetUp;
  const QString chairsTitle = QString::fromUtf8(ChairsTabTexts::title);
  // The title is captured by value, since the callback outlives this function's locals.
  chairs.refit = [this, chairsTitle] { window_->resizeTab(chairsTitle); };
  chairs_ = std::make_unique<ChairsTabPresenter>(std::move(chairs));
  window_->addTab(chairsTitle, QStringLiteral("chair"), chairs_->tab(),
                  [this] { chairs_->refresh(); });

  WifiTabPresenter::Hooks wifi;
  wifi.chair = hooks_.chair;
  wifi.defaults = &defaults_;
  wifi.secrets = hooks_.secrets;
  wifi.network = hooks_.network;
  wifi.bookkeeping = hooks_.wifiBookkeeping;
  wifi.refreshSettings = refresh;
  const QString wifiTitle = QString::fromUtf8(WifiTabTexts::title);
  wifi.refit = [this, wifiTitle] { window_->resizeTab(wifiTitle); };
  wifi_ = std::make_unique<WifiTabPresenter>(std::move(wifi));
  window_->addTab(wifiTitle, QStringLiteral("network-wireless"), wifi_->tab(),
                  [this] { wifi_->refresh(); });
}

// Valid only when a chair controller was supplied; otherwise there is no presenter to dereference.
// The same holds for `wifiTab`.
ChairsTab& SettingsPresenter::chairsTab() {
  return *chairs_->tab();
}

WifiTab& SettingsPresenter::wifiTab() {
  return *wifi_->tab();
}

void SettingsPresenter::fillWifiNetworks() {
  if (wifi_) {
    wifi_->fillWifiNetworks();
  }
}

// Refreshes before showing, so the window doesn't appear with old values. Selecting a different
// tab refreshes again through `currentChanged`; with no tab given, the current one stays selected.
void SettingsPresenter::open(const std::optional<QString>& tab) {
  refresh();
  if (tab) {
    window_->selectTab(*tab);
  }
  window_->showWindow();
}

void SettingsPresenter::refresh() {
  window_->refreshTabs();
}

// Sets only what the panel's constructor wasn't given: edges, speed and scroll direction were
// passed in there. Stop gaps exist only in `wasd` mode, so any other mode clears them, and their
// index order is the one `onStopChange` writes.
void SettingsPresenter::showPreferences() {
  panel_->setSideSki(Preferences::sideSki.read(defaults_));
  panel_->setSkiReversed(Preferences::skiReversed.read(defaults_));
  const bool wasd = Preferences::mode.read(defaults_) == Mode::wasd;
  panel_->setWasd(wasd);
  if (wasd) {
    const auto gaps = EnginePreferences::stopGaps(defaults_);
    panel_->setStopGap(PadSides{gaps[0], gaps[1], gaps[2], gaps[3]});
  } else {
    panel_->setStopGap(std::nullopt);
  }
}

bool SettingsPresenter::visible() const {
  return window_->isVisible();
}

// Tells whether the shown tab has content that ages by itself. A hidden or minimized window needs
// no ticks, the Wi-Fi tab needs them whenever it is shown, and the remaining tabs apart from the
// chairs one never do.
bool SettingsPresenter::needsTicking() const {
  if (!visible() || window_->isMinimized()) {
    return false;
  }
  const QString shown = window_->selectedTab();
  if (shown == QString::fromUtf8(WifiTabTexts::title)) {
    return true;
  }
  // The age of the last check shows only while a chair runs; its start and its stop
  // come with a change notice.
  return shown == QString::fromUtf8(ChairsTabTexts::title) && hooks_.chair &&
         hooks_.chair->status().kind == ChairStatus::Kind::running;
}

// The method is stored before the off flag is cleared, so zoom doesn't come back on with the
// previous method. Tag 2 writes `zoomWithScroll` true, then `zoomDisabled` false. Tag 0 writes
// only `zoomDisabled` true, which leaves the earlier method in the store.
void SettingsPresenter::zoomRadio(int tag) {
  if (tag != 0) {
    Preferences::zoomWithScroll.write(defaults_, tag != 1);
    hooks_.applyPreferences();
  }
  Preferences::zoomDisabled.write(defaults_, tag == 0);
  hooks_.applyPreferences();
  refresh();
}

void SettingsPresenter::generalToggle(GeneralTab::Switch which, bool on) {
  switch (which) {
    case GeneralTab::showInDock:
      if (hooks_.setShowInDock) {
        hooks_.setShowInDock(on);
      }
      break;
    case GeneralTab::reminders:
      if (hooks_.usage) {
        hooks_.usage->setRemindersOn(on);
      }
      break;
    case GeneralTab::shareUsage:
      if (hooks_.usage) {
        hooks_.usage->setSharing(on);
      }
      break;
  }
  // Reads the states back, so a switch shows what was actually kept: with no `usage` object,
  // turning reminders on changes nothing and the refresh passes false again.
  refresh();
}

}  // namespace oskavel
