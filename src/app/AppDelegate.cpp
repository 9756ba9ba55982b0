#include "app/AppDelegate.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QMenu>
#include <QTimer>

#include "app/AppAlerts.h"
#include "app/AppArguments.h"
#include "app/StatusMenuQt.h"
#include "app/update/UpdateCheck.h"
#include "platform/Defaults.h"
#include "platform/LogCategories.h"
#include "platform/MotionPreference.h"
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

AppDelegate::AppDelegate(AppEnvironment environment)
    : env_(std::move(environment)),
      defaults_(*env_.defaults),
      sink_(env_.sink),
      engine_(Settings{}),
      wifi_(std::make_unique<WifiBookkeeping>(defaults_, env_.savedNetworks)) {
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
  // The menu may still be shown by the tray item: let the item go first.
  statusItem_.reset();
}

void AppDelegate::applicationDidFinishLaunching() {
  copyLegacyPreferences();
  engine_.sink = sink_;

  controller_ = env_.makeController(engine_);
  controller_->setOnChange([self = QPointer<AppDelegate>(this)] {
    // From the controller's threads: only schedule the refresh, never wait for it.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self] {
          if (self) {
            self->timerFired();
          }
        },
        Qt::QueuedConnection);
  });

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
    statusItem_ = env_.makeStatusItem();
    statusItem_->setMenu(menu_.get());
    if (env_.trayHost) {
      env_.trayHost->onChange = [self = QPointer<AppDelegate>(this)] {
        if (self) {
          self->followTray();
        }
      };
    }
  }
  addSettingsShortcut();

  applyPreferences();
  controller_->start();

  if (env_.usage) {
    env_.usage->onReminderClicked = [self = QPointer<AppDelegate>(this)] {
      if (self) {
        self->reopen();
      }
    };
    if (env_.activity) {
      // Every heartbeat, also an idle one, reaches the activity hub.
      env_.usage->recordActivity = [activity = env_.activity](const ActivityFigures& figures) {
        activity->record(figures);
      };
    }
    env_.usage->start(controller_);
  }
  if (env_.activity) {
    // The phones' changes reach the Activity window, open or closed, once it exists.
    env_.activity->setOnSyncChange([self = QPointer<AppDelegate>(this)] {
      if (AppDelegate* delegate = self.data()) {
        delegate->refreshActivity();
      }
    });
  }
  if (env_.startAccount) {
    env_.startAccount();
  }
  if (env_.activity) {
    wireStepEstimation(*env_.activity);
    env_.activity->start(controller_->stepEstimatorID());
  }
  if (env_.startSimulator) {
    env_.startSimulator();
  }

  timer_ = new QTimer(this);
  timer_->setInterval(env_.statusInterval);
  connect(timer_, &QTimer::timeout, this, [this] { timerFired(); });
  timer_->start();

  hotKeys_ = std::make_unique<HotKeys>(env_.hotKeyBackend);
  recenterHotKey_ = hotKeys_->make(HotKey::recenterKeyCode, HotKey::recenterModifiers,
                                   [self = QPointer<AppDelegate>(this)] {
                                     if (self) {
                                       self->recenter();
                                     }
                                   });

  if (env_.startUpdateChecks) {
    env_.startUpdateChecks();
  }

  if (!Preferences::welcomed.read(defaults_)) {
    Preferences::welcomed.write(defaults_, true);
    QTimer::singleShot(env_.welcomeDelay, this, [this] { showWelcome(); });
  } else if (!env_.accessibilityTrusted()) {
    // After start-up has returned, so the alert's modal loop runs on a started app.
    QTimer::singleShot(0, this, [this] { askForAccessibility(); });
  }
}

void AppDelegate::applicationWillTerminate() {
  if (env_.usage) {
    env_.usage->stop();
  }
  // After the last heartbeat has recorded into it.
  if (env_.activity) {
    env_.activity->stop();
  }
  if (controller_) {
    // Stopped first: a stopped controller's output presses nothing again, so this
    // release is the last word (released first, a pass in between pressed anew).
    controller_->stop();
    controller_->withEngine([](Engine& engine) { engine.releaseAll(); });
  }
}

void AppDelegate::wireStepEstimation(ShellActivity& activity) {
  controller_->setStrideLength(activity.stride());
  controller_->setTravelScale(activity.travelScale());
  // The hub keeps only a weak hold on the controller: it may be gone at shutdown.
  std::weak_ptr<AppChair> weak = controller_;
  activity.setOnTravelScale([weak](double scale) {
    if (auto controller = weak.lock()) {
      controller->setTravelScale(scale);
    }
  });
  activity.setOnStride([weak](double meters) {
    if (auto controller = weak.lock()) {
      controller->setStrideLength(meters);
    }
  });
  controller_->setOnCalibrated([&activity](double rawMeters, double seconds) {
    activity.applyCalibration(rawMeters, seconds);
  });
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
  if (!statusItem_ || statusItem_->isTray() == env_.trayHost->available()) {
    return;
  }
  menu_->hide();
  statusItem_.reset();
  statusItem_ = env_.makeStatusItem();
  statusItem_->setMenu(menu_.get());
  // The new item has none of the old one's picture, tooltip or title yet.
  lookShown_ = false;
  shownIcon_.reset();
  refreshIcon();
}

void AppDelegate::reopen() {
  if (statusItem_) {
    statusItem_->openMenu();
  }
}

void AppDelegate::handleRequest(const QStringList& arguments) {
  for (const QString& argument : arguments) {
    if (argument.startsWith(QLatin1String(authCallbackPrefix))) {
      // Only the kind: the redirect carries a sign-in code.
      qCDebug(oskavelApp) << "a later launch handed over a sign-in redirect";
      if (env_.handleAuthCallback) {
        env_.handleAuthCallback(argument);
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
  auto apply = [this](Engine& engine) { EnginePreferences::apply(defaults_, engine); };
  if (controller_) {
    controller_->withEngine(apply);
  } else {
    apply(engine_);
  }
  refreshSettingsPreferences();
  refreshIcon();
}

void AppDelegate::showWelcome() {
  if (env_.runAlert) {
    env_.runAlert(AppAlerts::welcome());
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
    env_.runAlert(AppAlerts::accessibility(env_.accessibilityProblem));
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
