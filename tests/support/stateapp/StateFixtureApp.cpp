// The whole application as the program runs it (AppMain, Services, this desktop's
// backends), brought into the state that OSKAVEL_TEST_STATE names as soon as it has
// started: an alert, the key-import sheet, the file chooser, the e-mail sheet, a window,
// an update check waiting on its feed. It prints "state open" on standard output once
// the state is up, and every key its event poster is given ("key 17 down"), so a test
// can end it from outside and see what it let go of.
#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "account/views/EmailSignInView.h"
#include "account/views/FriendsSection.h"
#include "app/AppArguments.h"
#include "app/AppDelegate.h"
#include "app/AppMain.h"
#include "app/MenuWindow.h"
#include "app/SignalPipe.h"
#include "platform/CryptoAtExit.h"
#include "platform/EventPoster.h"
#include "platform/MnemonicText.h"
#include "settings/ChairsTab.h"
#include "settings/SettingsWindow.h"
#include "settings/presenters/SettingsPresenter.h"
#include "ui/AlertRunner.h"

using namespace oskavel;

namespace {

const std::string chairSerial = "0A1B2C3D-4E5F6071-8293A4B5";

void say(const std::string& line) {
  static std::mutex lock;
  std::lock_guard hold(lock);
  std::fprintf(stdout, "%s\n", line.c_str());
  std::fflush(stdout);
}

// Posts nothing; tells every key on standard output (from the output thread).
class TellingPoster final : public EventPoster {
 public:
  const char* backendName() const override { return "telling"; }
  bool canPost() const override { return true; }
  std::optional<DisplayBounds> screenBounds() override { return DisplayBounds{0, 0, 1919, 1079}; }
  std::optional<PointerPosition> cursor() override { return PointerPosition{960, 540}; }
  void movePointer(double, double, int32_t, int32_t) override {}
  void button(PointerButton, bool) override {}
  void wheel(const WheelMotion&) override {}
  void key(uint16_t code, bool down) override {
    say("key " + std::to_string(code) + (down ? " down" : " up"));
  }
};

// The next alerts get the buttons of these titles pressed, one each, in order.
void pressInNextAlerts(QStringList titles) {
  AlertRunner::beforeRunHook() = [titles](QMessageBox& box) mutable {
    const QString title = titles.takeFirst();
    if (titles.isEmpty()) {
      AlertRunner::beforeRunHook() = nullptr;
    } else {
      pressInNextAlerts(titles);
    }
    QTimer::singleShot(0, &box, [&box, title] {
      for (QAbstractButton* button : box.buttons()) {
        if (MnemonicText::fromShown(button->text()) == title) {
          button->click();
        }
      }
    });
  };
}

template <class Widget>
Widget* shown() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    auto* found = qobject_cast<Widget*>(window);
    if (!found) {
      found = window->findChild<Widget*>();
    }
    if (found && found->isVisible()) {
      return found;
    }
  }
  return nullptr;
}

// A saved chair, imported as a user would (the dialog starts with the keys on the
// clipboard), then the Oskavels tab's button for it.
void pressInChairsTab(AppDelegate& delegate, bool forget) {
  QGuiApplication::clipboard()->setText(QString::fromStdString(
      "SN=" + chairSerial +
      "\nKEY1=000102030405060708090a0b0c0d0e0f\nKEY2=101112131415161718191a1b1c1d1e1f\n"));
  pressInNextAlerts({QStringLiteral("Import"), QStringLiteral("OK")});
  delegate.importKeys();
  delegate.openSettings(QStringLiteral("Oskavels"));
  ChairsTab& tab = delegate.settingsPresenter()->chairsTab();
  if (QPushButton* button =
          forget ? tab.forgetButton(chairSerial) : tab.renameButton(chairSerial)) {
    button->click();
  }
}

struct State {
  std::function<void(AppDelegate&)> open;
  std::function<bool(AppDelegate&)> isOpen;
};

bool modalOpen(AppDelegate&) {
  return QApplication::activeModalWidget() != nullptr;
}

const std::map<std::string, State>& states() {
  static const std::map<std::string, State> all = {
      {"welcome", {[](AppDelegate& d) { d.showWelcome(); }, modalOpen}},
      {"help", {[](AppDelegate& d) { d.showHelp(); }, modalOpen}},
      {"accessibility", {[](AppDelegate& d) { d.openAccessibilitySettings(); }, modalOpen}},
      {"notifications", {[](AppDelegate& d) { d.openReminderSettings(); }, modalOpen}},
      {"rename", {[](AppDelegate& d) { pressInChairsTab(d, false); }, modalOpen}},
      {"forget", {[](AppDelegate& d) { pressInChairsTab(d, true); }, modalOpen}},
      {"key-import", {[](AppDelegate& d) { d.importKeys(); }, modalOpen}},
      {"file-chooser",
       {[](AppDelegate& d) {
          pressInNextAlerts({QStringLiteral("Choose File\u2026")});
          d.importKeys();
        },
        [](AppDelegate&) { return shown<QFileDialog>() != nullptr; }}},
      {"update-offer", {[](AppDelegate& d) { d.checkForUpdates(); }, modalOpen}},
      {"update-check",
       {[](AppDelegate& d) { d.checkForUpdates(); }, [](AppDelegate&) { return true; }}},
      {"email-sheet",
       {[](AppDelegate& d) {
          d.showActivity();
          if (auto* friends = shown<FriendsSection>()) {
            friends->showEmail();
          }
        },
        [](AppDelegate&) { return shown<EmailSignInView>() != nullptr; }}},
      {"settings",
       {[](AppDelegate& d) { d.openSettings(); },
        [](AppDelegate& d) {
          return d.settingsPresenter() && d.settingsPresenter()->window().isVisible();
        }}},
      {"activity",
       {[](AppDelegate& d) { d.showActivity(); },
        [](AppDelegate&) { return shown<FriendsSection>() != nullptr; }}},
  };
  return all;
}

}  // namespace

int main(int argc, char** argv) {
  skipCryptoCleanupAtExit();  // as the application's main
  SignalPipe::holdTerminationSignals();
  const std::string name = qEnvironmentVariable("OSKAVEL_TEST_STATE").toStdString();
  const auto state = states().find(name);
  if (state == states().end()) {
    std::fprintf(stderr, "unknown OSKAVEL_TEST_STATE \"%s\"\n", name.c_str());
    return 2;
  }
  QStringList arguments;
  for (int i = 0; i < argc; ++i) {
    arguments << QString::fromLocal8Bit(argv[i]);
  }
  AppMain::Hooks hooks;
  hooks.options = [](Services::Options& options) {
    options.poster = std::make_shared<TellingPoster>();
  };
  hooks.started = [&state](Services& services) {
    AppDelegate& delegate = services.delegate();
    // Once the event loop runs, as a user's click would come; the check keeps looking
    // from inside the state's own loop.
    QTimer::singleShot(0, &delegate, [&delegate, &state] { state->second.open(delegate); });
    auto* check = new QTimer(&delegate);
    QObject::connect(check, &QTimer::timeout, check, [check, &delegate, &state] {
      if (state->second.isOpen(delegate)) {
        say("state open");
        check->stop();
      }
    });
    check->start(20);
  };
  return AppMain::run(AppArguments::parse(arguments), argc, argv, std::nullopt, hooks);
}
