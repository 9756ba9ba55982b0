#include "app/AppDelegate.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QMenu>
#include <QTimer>
#include <stdexcept>
#include <utility>

#include "app/AppAlerts.h"
#include "app/AppArguments.h"
#include "app/AppServices.h"
#include "app/StatusMenuQt.h"
#include "app/update/UpdateCheck.h"
#include "engine/core/Engine.h"
#include "platform/Defaults.h"
#include "platform/LogCategories.h"
#include "platform/MotionPreference.h"
#include "platform/SaveHealth.h"
#include "platform/TrayHost.h"
#include "settings/EnginePreferences.h"
#include "settings/Preferences.h"
#include "settings/presenters/SettingsPresenter.h"
#include "settings/presenters/WifiBookkeeping.h"
#include "usage/Usage.h"

namespace oskavel {

const char* const AppDelegate::legacySuites[2] = {"studio.qemt.oskavel",
                                                  "studio.qemt.varnel-chair"};
const std::array<std::string_view, 18> AppDelegate::legacyKeys{
    Preferences::mode.key,
    Preferences::reverseScroll.key,
    Preferences::zoomDisabled.key,
    Preferences::zoomWithScroll.key,
    Preferences::speed.key,
    Preferences::welcomed.key,
    Preferences::updateManifestURL.key,
    Preferences::keyServerURL.key,
    Preferences::edgeForward.key,
    Preferences::edgeBack.key,
    Preferences::edgeRight.key,
    Preferences::edgeLeft.key,
    Preferences::edgeRamp.key,
    Preferences::edgeRampBack.key,
    Preferences::edgeRampSide.key,
    Preferences::edgeTurnRight.key,
    Preferences::edgeTurnLeft.key,
    Preferences::edgeRampTurn.key,
};

const char* const AppDelegate::authCallbackPrefix = "oskavel://auth-callback";

namespace {

Defaults& required(Defaults* defaults) {
  if (!defaults) {
    throw std::invalid_argument("AppDelegate needs the preferences");
  }
  return *defaults;
}

std::shared_ptr<AppChair> required(std::shared_ptr<AppChair> chair) {
  if (!chair) {
    throw std::invalid_argument("AppDelegate needs the device controller");
  }
  return chair;
}

}  // namespace

AppDelegate::AppDelegate(AppEnvironment environment)
    : env_(std::move(environment)),
      defaults_(required(env_.defaults)),
      controller_(required(env_.chair)),
      sink_(env_.sink),
      wifi_(std::make_unique<WifiBookkeeping>(defaults_, env_.secrets)) {
  if (!env_.clock) {
    env_.clock = [] {
      return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
          .count();
    };
  }
  if (!env_.accessibilityTrusted) {
    env_.accessibilityTrusted = [] { return true; };
  }
}

AppDelegate::~AppDelegate() {
  watchEngineForIcon(false);
  // The menu may still be shown by the tray item: let the item go first.
  statusItem_.reset();
}

// The key store and the controller on the engine were made by the composition root,
// which also wired the services to each other and to this delegate (the controller's
// changes, reminder clicks, the phones' changes, the step scaling).
void AppDelegate::applicationDidFinishLaunching() {
  copyLegacyPreferences();
  controller_->withEngine([this](Engine& engine) { engine.sink = sink_; });

  // Linux has no application menu bar: the windows carry their own shortcuts.
  menu_ = std::make_unique<QMenu>();
  connect(menu_.get(), &QMenu::aboutToShow, this, [this] {
    menuNeedsUpdate(*menu_);
    menuWillOpen(*menu_);
  });
  connect(menu_.get(), &QMenu::aboutToHide, this, [this] { menuDidClose(*menu_); });
  connect(menu_.get(), &QMenu::triggered, this, [this](QAction* action) {
    perform(StatusMenuQt::actionOf(*action), StatusMenuQt::representedOf(*action));
  });
  if (env_.makeStatusItem) {
    if (env_.trayHost) {
      env_.trayHost->onChange = [self = QPointer<AppDelegate>(this)] {
        if (self) {
          self->followTray();
        }
      };
    }
    if (!env_.trayHost || env_.trayHost->settled()) {
      makeStatusItem();
    } else {
      // A tray that answers over D-Bus is waited for, a moment and without blocking,
      // so that no window stands in for a tray that is there.
      QTimer::singleShot(env_.trayAnswerWait, this, [this] {
        if (!statusItem_) {
          replaceStatusItem();
        }
      });
    }
  }
  addSettingsShortcut();

  applyPreferences();
  controller_->start();
  if (env_.usage) {
    env_.usage->start(controller_);
  }
  if (env_.services) {
    env_.services->startAccount();
    env_.services->startActivity(controller_->stepEstimatorID());
    env_.services->startSimulator();
  }

  timer_ = new QTimer(this);
  timer_->setInterval(env_.statusInterval);
  connect(timer_, &QTimer::timeout, this, [this] { timerFired(); });
  followStatusTimer();
  // A history that could not be read is set aside by its log's first save, whenever
  // that comes: the user hears of it then.
  for (SaveHealth* log : env_.savedLogs) {
    log->setOnKeptAside([self = QPointer<AppDelegate>(this)] {
      // From the log's saving thread, maybe after this delegate: only schedule the
      // alert, for a delegate that is still there.
      QMetaObject::invokeMethod(
          QCoreApplication::instance(),
          [self] {
            if (self) {
              self->tellOfHistoryKeptAside();
            }
          },
          Qt::QueuedConnection);
    });
  }

  hotKeys_ = std::make_unique<HotKeys>(env_.hotKeyBackend);
  recenterHotKey_ = hotKeys_->make(HotKey::recenterKeyCode, HotKey::recenterModifiers,
                                   [self = QPointer<AppDelegate>(this)] {
                                     if (self) {
                                       self->recenter();
                                     }
                                   });

  if (env_.services) {
    env_.services->startUpdateChecks();
  }

  if (!Preferences::welcomed.read(defaults_)) {
    Preferences::welcomed.write(defaults_, true);
    QTimer::singleShot(env_.welcomeDelay, this, [this] { showWelcome(); });
  } else if (!env_.accessibilityTrusted()) {
    // As the welcome: once the icon is on screen, for an alert takes a while to build
    // and then holds the event loop in its own.
    QTimer::singleShot(env_.welcomeDelay, this, [this] { askForAccessibility(); });
  }
}

void AppDelegate::applicationWillTerminate() {
  if (env_.usage) {
    env_.usage->stop();
  }
  // After the last heartbeat has recorded into it.
  if (env_.services) {
    env_.services->stopActivity();
  }
  // Stopped first: a stopped controller's output presses nothing again, so this
  // release is the last word (released first, a pass in between pressed anew).
  controller_->stop();
  controller_->withEngine([](Engine& engine) { engine.releaseAll(); });
}

void AppDelegate::copyLegacyPreferences() {
  if (Preferences::migratedLegacyPrefs.read(defaults_)) {
    return;
  }
  Preferences::migratedLegacyPrefs.write(defaults_, true);
  if (!env_.openLegacySuite) {
    return;
  }
  for (const char* name : legacySuites) {
    auto suite = env_.openLegacySuite(name);
    if (!suite) {
      continue;
    }
    // Copied as stored, whatever the kind: the entries read them afterwards.
    for (std::string_view legacyKey : legacyKeys) {
      const std::string key(legacyKey);
      if (defaults_.object(key)) {
        continue;
      }
      if (auto value = suite->object(key)) {
        defaults_.set(key, *value);
      }
    }
  }
}

bool AppDelegate::reduceMotion() const {
  return env_.motion && env_.motion->reduceMotion();
}

void AppDelegate::followTray() {
  if (statusItem_ ? statusItem_->isTray() == env_.trayHost->available()
                  : !env_.trayHost->settled()) {
    return;
  }
  replaceStatusItem();
}

void AppDelegate::replaceStatusItem() {
  if (statusItem_) {
    menu_->hide();
    statusItem_.reset();
  }
  makeStatusItem();
  // The new item has none of the old one's picture, tooltip or title yet.
  lookShown_ = false;
  shownIcon_.reset();
  refreshIcon();
  if (auto told = onStatusItemMade) {  // a copy: the callback may drop itself
    told();
  }
  if (std::exchange(reopenWhenMade_, false)) {
    statusItem_->openMenu();
  }
}

void AppDelegate::makeStatusItem() {
  statusItem_ = env_.makeStatusItem();
  statusItem_->setMenu(menu_.get());
  statusItem_->onCloseRequest = [self = QPointer<AppDelegate>(this)] {
    if (self) {
      self->askToQuitWithoutTray();
    }
  };
}

// The window stands in for the tray: closed, it would leave Oskavel running with no
// way back to its menu. So closing it is quitting, once the user says so.
void AppDelegate::askToQuitWithoutTray() {
  if (askingToQuit_ || !env_.runAlert) {
    return;
  }
  askingToQuit_ = true;
  const int response = env_.runAlert(AppAlerts::quitWithoutTray());
  askingToQuit_ = false;
  if (response == Alert::firstButton) {
    quit();
  }
}

void AppDelegate::reopen() {
  if (statusItem_) {
    statusItem_->openMenu();
  } else if (env_.makeStatusItem) {
    reopenWhenMade_ = true;  // the tray's answer is still awaited
  }
}

void AppDelegate::handleRequest(const QStringList& arguments) {
  for (const QString& argument : arguments) {
    if (argument.startsWith(QLatin1String(authCallbackPrefix))) {
      // Only the kind: the redirect carries a sign-in code.
      qCDebug(oskavelApp) << "a later launch handed over a sign-in redirect";
      if (env_.services) {
        env_.services->handleAuthCallback(argument);
      }
      return;
    }
  }
  // What the autostart entry passes; another instance already running ignores it.
  if (arguments == QStringList{QLatin1String(AppArguments::loginRequest)}) {
    qCDebug(oskavelApp) << "a later login launch found this one running";
    return;
  }
  qCDebug(oskavelApp) << "a later launch asked for the menu";
  reopen();
}

bool AppDelegate::showInDock() const {
  return Preferences::showInDock.read(defaults_);
}

void AppDelegate::setShowInDock(bool show) {
  Preferences::showInDock.write(defaults_, show);
  if (statusItem_) {
    statusItem_->setShowInTaskbar(show);
  }
}

void AppDelegate::applyPreferences() {
  controller_->withEngine([this](Engine& engine) { EnginePreferences::apply(defaults_, engine); });
  refreshSettingsPreferences();
  refreshIcon();
}

std::string AppDelegate::keyServerHost() const {
  return env_.keyServerHost ? env_.keyServerHost() : std::string();
}

void AppDelegate::showWelcome() {
  if (env_.runAlert) {
    env_.runAlert(AppAlerts::welcome(
        {.canPostInput = env_.accessibilityTrusted(), .keyServer = !keyServerHost().empty()}));
  }
  if (!env_.accessibilityTrusted()) {
    askForAccessibility();
  }
}

void AppDelegate::showHelp() {
  if (env_.runAlert) {
    env_.runAlert(AppAlerts::help());
  }
}

void AppDelegate::askForAccessibility() {
  if (env_.runAlert) {
    env_.runAlert(AppAlerts::accessibility(env_.accessibilityProblem, env_.uinputRule));
  }
}

void AppDelegate::openAccessibilitySettings() {
  askForAccessibility();
}

void AppDelegate::openReminderSettings() {
  if (env_.usage) {
    env_.usage->openNotificationSettings();
  }
}

void AppDelegate::installAvailableUpdate() {
  if (env_.updates) {
    env_.updates->offerAvailable();
  }
}

void AppDelegate::checkForUpdates() {
  if (env_.updates) {
    env_.updates->check(true);
  }
}

void AppDelegate::quit() {
  if (env_.quit) {
    env_.quit();
  }
}

}  // namespace oskavel
