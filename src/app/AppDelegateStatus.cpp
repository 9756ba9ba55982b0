// The status menu, its actions, the status timer and the tray icon.
#include <QMenu>
#include <QTimer>

#include "app/AppAlerts.h"
#include "app/AppDelegate.h"
#include "app/StatusMenuQt.h"
#include "app/update/UpdateCheck.h"
#include "engine/core/Engine.h"
#include "platform/Defaults.h"
#include "platform/SaveHealth.h"
#include "settings/Preferences.h"
#include "settings/presenters/SettingsPresenter.h"
#include "usage/Usage.h"

namespace oskavel {

MenuSnapshot AppDelegate::statusSnapshot(const ChairSnapshot& chair) {
  MenuSnapshot s;
  s.status = chair.status;
  s.label = chair.label;
  s.isDemo = chair.isDemo;
  s.onWifi = chair.onWifi;
  s.demoActivity = chair.demoActivity;
  s.iconMuted = animator_.muted();
  s.wifiHostStored = Preferences::wifiHost.read(defaults_).has_value();
  s.mode = Preferences::mode.read(defaults_);
  return s;
}

MenuSnapshot AppDelegate::menuSnapshot() {
  const ChairSnapshot chair = controller_->snapshot();
  MenuSnapshot s = statusSnapshot(chair);
  s.gameClients = chair.gameClients;
  s.gamesPlaying = chair.gamesPlaying;
  s.wifiBusy = chair.wifiBusy;
  s.keyFetchMessage = chair.keyFetchMessage;
  s.canRetryKeyFetch = chair.canRetryKeyFetch;
  controller_->withEngine([&](Engine& engine) { s.engineMuted = engine.isMuted(); });
  s.wifiNeedsSetup = wifiAddressChanged().has_value();
  s.canImportKeys = true;
  s.keyServerSetUp = !keyServerHost().empty();
  s.canShowWifiSettings = true;
  s.accessibilityTrusted = env_.accessibilityTrusted();
  s.canShowActivity = static_cast<bool>(env_.makeActivityWindow);
  s.canShowSettings = true;
  if (env_.updates) {
    if (auto version = env_.updates->newerVersion()) {
      s.newerVersion = version->toStdString();
    }
  }
  // On Linux reminders are blocked only where no notification service runs: there is
  // no permission to ask for, so the menu tells that instead of the reminders' pitch.
  s.remindersUnavailable = env_.usage && env_.usage->remindersBlocked();
  for (SaveHealth* log : env_.savedLogs) {
    if (auto problem = log->problem(); problem && !s.saveProblem) {
      s.saveProblem = std::move(problem);
    }
  }
  return s;
}

// A full refill, meant for the moment before the menu appears; while it is open, timerFired()
// updates it instead.
void AppDelegate::menuNeedsUpdate(QMenu& menu) {
  StatusMenuQt::fill(menu, StatusMenu::build(menuSnapshot()));
}

void AppDelegate::menuWillOpen(QMenu& menu) {
  openMenu_ = &menu;
  followStatusTimer();
}

void AppDelegate::menuDidClose(QMenu& menu) {
  if (openMenu_ == &menu) {
    openMenu_ = nullptr;
  }
  followStatusTimer();
}

// `represented` matters to setMode alone; the other actions ignore it.
void AppDelegate::perform(MenuAction action, const std::string& represented) {
  switch (action) {
    case MenuAction::recenter:
      recenter();
      break;
    case MenuAction::setMode:
      setMode(represented);
      break;
    case MenuAction::retryKeyFetch:
      retryKeyFetch();
      break;
    case MenuAction::openAccessibilitySettings:
      openAccessibilitySettings();
      break;
    case MenuAction::openReminderSettings:
      openReminderSettings();
      break;
    case MenuAction::showActivity:
      showActivity();
      break;
    case MenuAction::showSettings:
      openSettings();
      break;
    case MenuAction::showWifiSettings:
      // Selects the tab by its title, so this text has to match the one the window uses.
      openSettings(QStringLiteral("Wi-Fi"));
      break;
    case MenuAction::installAvailableUpdate:
      installAvailableUpdate();
      break;
    case MenuAction::quit:
      quit();
      break;
    case MenuAction::importKeys:
      importKeys();
      break;
    case MenuAction::none:
      break;
  }
}

void AppDelegate::showActivity() {
  if (!activityWindow_ && env_.makeActivityWindow) {
    activityWindow_ = env_.makeActivityWindow();
  }
  if (activityWindow_) {
    activityWindow_->present();
  }
}

void AppDelegate::refreshActivity() {
  if (MenuWindow* window = activityWindow_.get()) {
    window->refresh();
  }
}

void AppDelegate::recenter() {
  controller_->withEngine([](Engine& engine) { engine.recenter(); });
}

void AppDelegate::setMode(const std::string& raw) {
  const auto mode = modeFromRawValue(raw);
  if (!mode) {
    return;
  }
  Preferences::mode.write(defaults_, *mode);
  applyPreferences();
}

void AppDelegate::retryKeyFetch() {
  controller_->retryKeyFetch();
  refreshIcon();
}

void AppDelegate::timerFired() {
  refreshIcon();
  wifiTimerSteps();
  if (settings_ && settings_->visible()) {
    refreshSettings();
  }
  if (openMenu_) {
    StatusMenuQt::update(*openMenu_, StatusMenu::build(menuSnapshot()));
  }
  tellOfHistoryKeptAside();
  followChairForActivity();
  followStatusTimer();
}

// The Activity window shows whether a chair runs; it hears when that changes.
void AppDelegate::followChairForActivity() {
  const bool running = controller_->snapshot().status == MenuSnapshot::Status::running;
  if (running != chairRunning_) {
    chairRunning_ = running;
    refreshActivity();
  }
}

// Every change of the chair comes as a change notification, which runs the duty at
// once. The timer is for what changes without one: what an open menu or the Settings
// window's Wi-Fi and Oskavels tabs show besides the chair (this computer's network,
// the seconds since the chair was last heard), and a Wi-Fi set-up's steps while one
// runs.
bool AppDelegate::statusTimerNeeded() {
  if (openMenu_ || (settings_ && settings_->needsTicking())) {
    return true;
  }
  return controller_->snapshot().wifiBusy;
}

void AppDelegate::followStatusTimer() {
  if (!timer_) {
    return;
  }
  const bool needed = statusTimerNeeded();
  if (needed && !timer_->isActive()) {
    timer_->start();
  } else if (!needed && timer_->isActive()) {
    timer_->stop();
  }
}

bool AppDelegate::statusTimerRunning() const {
  return timer_ && timer_->isActive();
}

// A history file that could not be read is set aside by its log's first save; the
// user hears once where it is, so nothing seems silently lost.
void AppDelegate::tellOfHistoryKeptAside() {
  for (SaveHealth* log : env_.savedLogs) {
    if (auto aside = log->takeKeptAside()) {
      const Alert alert = AppAlerts::historyKeptAside(*aside);
      // After the timer's turn: the alert runs an event loop of its own.
      QTimer::singleShot(0, this, [this, alert] { env_.runAlert(alert); });
    }
  }
}

bool AppDelegate::animationRunning() const {
  return animTimer_ != nullptr;
}

void AppDelegate::refreshIcon() {
  if (!statusItem_) {
    return;
  }
  const TrayIconLook look = TrayIconLook::of(statusSnapshot(controller_->snapshot()),
                                             animator_.recenterPending(), reduceMotion());
  if (!lookShown_ || look.title != look_.title) {
    statusItem_->setTitle(QString::fromStdString(look.title));
  }
  if (!lookShown_ || look.tooltip != look_.tooltip) {
    statusItem_->setToolTip(QString::fromStdString(look.tooltip));
  }
  look_ = look;
  lookShown_ = true;

  if (!look.animate) {
    stopAnimation();
    watchEngineForIcon(false);
    animator_.stopped();
  } else if (!animTimer_) {
    if (animator_.resting()) {
      watchEngineForIcon(true);
    } else {
      startAnimation();
    }
  }
  if (!animator_.animating()) {
    showMark(0, 0);
  }
}

// The animation runs only while the mark moves; at rest the icon waits for the
// engine to scroll, recenter, mute or check, and the reader thread says when.
void AppDelegate::startAnimation() {
  watchEngineForIcon(false);
  if (!animTimer_) {
    animTimer_ = new QTimer(this);
    animTimer_->setInterval(env_.animationInterval);
    connect(animTimer_, &QTimer::timeout, this, [this] { animTick(); });
    animTimer_->start();
  }
}

void AppDelegate::stopAnimation() {
  if (animTimer_) {
    animTimer_->stop();
    animTimer_->deleteLater();
    animTimer_ = nullptr;
  }
}

void AppDelegate::watchEngineForIcon(bool on) {
  if (on == iconWatched_) {
    return;
  }
  iconWatched_ = on;
  if (!on) {
    controller_->watchEngine(&animator_, std::nullopt);
    return;
  }
  controller_->watchEngine(&animator_,
                           EngineWatch{[seen = animator_](const Engine& engine) {
                                         return seen.wouldChange(EngineReading::of(engine));
                                       },
                                       [this] {
                                         iconWatched_ = false;
                                         if (look_.animate) {
                                           startAnimation();
                                           animTick();
                                         }
                                       }});
}

void AppDelegate::animTick() {
  if (!statusItem_) {
    return;
  }
  EngineReading r;
  controller_->withEngine([&](Engine& e) { r = EngineReading::of(e); });
  const auto tick = animator_.tick(r, env_.clock(), reduceMotion());
  if (tick.frame.kind == IconFrame::Kind::moved) {
    showMark(tick.frame.dx, tick.frame.dy);
  } else if (tick.frame.kind == IconFrame::Kind::rest) {
    showMark(0, 0);
  }
  if (tick.refreshIcon) {
    refreshIcon();
  }
  if (animTimer_ && animator_.resting() && look_.animate) {
    stopAnimation();
    watchEngineForIcon(true);
  }
}

void AppDelegate::showMark(double dx, double dy) {
  // Tray hosts fetch every new icon over D-Bus: hand one over only when the picture
  // changes.
  const auto [qx, qy] = TrayIconAnimator::quantised(dx, dy);
  const IconKey key{qx, qy, look_.disabled};
  if (shownIcon_ == key) {
    return;
  }
  statusItem_->setMark(MarkPicture{QPointF(qx / 4.0, qy / 4.0), look_.disabled});
  shownIcon_ = key;
}

}  // namespace oskavel
