// A chair of the emulator put on Wi-Fi from the Wi-Fi tab, end to end: the
// application on the real controller, the chair on a pseudo-terminal, a saved
// password in an in-memory secret store or a real one (gnome-keyring on a private
// bus); once set up the chair leaves its cable and streams over UDP.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/AppDelegate.h"
#include "app/ControllerAppChair.h"
#include "chair/controller/ControllerRig.h"
#include "chair/wifi/MacNetwork.h"
#include "chair/wifi/SavedNetworks.h"
#include "platform/KeychainQueue.h"
#include "platform/linux/QtKeychainBackend.h"
#include "settings/WifiTab.h"
#include "settings/presenters/SettingsPresenter.h"
#include "support/platform/FixedWifiInfo.h"
#include "support/platform/MemoryKeychain.h"
#include "support/qt/SpinUntil.h"
#include "support/secretservice/SecretServiceSession.h"

namespace oskavel::test {
namespace {

using Kind = ChairStatus::Kind;
// A set-up's 20 s pause takes two seconds; a chair still counts as streaming 100 ms
// after the test last moved it.
constexpr double speed = 10;

// Which secret store a run of the suite uses: the parameter that SetUp branches on.
enum class Store { memory, secretService };
// GoogleTest finds this by argument-dependent lookup and prints the word in failure messages
// instead of the enum's raw bytes.
void PrintTo(Store store, std::ostream* out) {
  *out << (store == Store::memory ? "memory" : "keyring");
}

// The address is the one the chair reports once it has joined. It differs on purpose from the
// loopback address its datagrams really use, so a test can tell which of the two a label shows.
ChairEmulator::Config joiningChair() {
  auto config = ControllerRig::chairOf("plain");
  config.wifiIP = "192.168.1.37";
  return config;
}

// Runs the whole application against an emulated chair, once for each store. SetUp leaves the
// Wi-Fi tab open, with "Cottage" saved and this computer on "Home", which has no saved password.
// The tests act on the tab's widgets, then wait with until, because the chair and the secret store
// both answer later.
class WifiSetUpFromTheTab : public ::testing::TestWithParam<Store> {
 protected:
  void SetUp() override {
    if (GetParam() == Store::secretService) {
      secrets.start();
      if (!secrets.ready()) {
        // Returning here leaves app null, a case TearDown allows for.
        return;
      }
      keychain = std::make_unique<QtKeychainBackend>();
    } else {
      keychain = std::make_unique<MemoryKeychain>();
    }
    // The application reaches the store through the queue, while saved works on the same keychain
    // directly. A test can therefore read what was stored without asking the application.
    queue = std::make_unique<KeychainQueue>(*keychain);
    saved = std::make_unique<SavedNetworks>(*keychain);
    ASSERT_TRUE(saved->save("cottage-pass", "Cottage"));
    // The interface name has to match the one network reports below, so that "Home" counts as the
    // network of that interface.
    wifiInfo.setWireless("wlan0", "Home");

    rig.defaults.set("welcomed", true);
    AppEnvironment environment;
    environment.defaults = &rig.defaults;
    auto made = std::make_shared<ControllerAppChair>(rig.engine, rig.defaults,
                                                     rig.dir.path() / "data", rig.options());
    // Borrowed from the object that made owns, so it must not be used after that object is gone.
    chair = &made->controller();
    environment.chair = made;
    // Answers an alert at once with its first button, so that no dialog waits for a user.
    environment.runAlert = [](const Alert&) { return Alert::firstButton; };
    environment.secrets = queue.get();
    environment.macNetwork = &network;
    app = std::make_unique<AppDelegate>(environment);
    app->applicationDidFinishLaunching();
    // The chair has to be found on its cable before a set-up is possible, so the tab is opened
    // only after that.
    ASSERT_TRUE(until([&] { return chair->canSetUpWifi(); }));
    app->openSettings(QStringLiteral("Wi-Fi"));
    tab = &app->settingsPresenter()->wifiTab();
    ASSERT_TRUE(settled()) << "the saved networks are listed once read";
  }

  // The application holds pointers to rig.defaults, queue and network, so it is ended and
  // destroyed here while they still exist.
  void TearDown() override {
    if (app) {
      app->applicationWillTerminate();
    }
    app.reset();
  }

  // Drives the chair and the application's event loop until `done`.
  bool until(const std::function<bool()>& done,
             std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    return rig.waitUntil(
        [&] {
          // Qt's events go first, so that timers and answers already queued have taken effect when
          // done looks. Without this the emulator would move on but the tab would not.
          QCoreApplication::processEvents();
          return done();
        },
        limit);
  }

  // Once the secret store has made every change handed to it and its answers are in.
  bool settled() {
    // A check that something was not stored proves nothing before this: the change could still be
    // waiting in the queue.
    return until([&] { return queue->idle(); });
  }

  // Builds the menu afresh from the current state at each call and compares whole titles, so an
  // item with a longer title does not match.
  bool menuHas(const std::string& title) {
    const auto items = StatusMenu::build(app->menuSnapshot());
    return std::any_of(items.begin(), items.end(),
                       [&](const MenuItem& entry) { return entry.title == title; });
  }

  // The network typed as the user would, the password, and "Set Up Wi-Fi" once the
  // tab offers it.
  void setUp(const QString& password) {
    tab->setName(QStringLiteral("Home"));
    // Qt emits editingFinished when the user presses Return or leaves the field, not when code
    // changes the text, so it is sent by hand.
    Q_EMIT tab->nameField().lineEdit()->editingFinished();
    ASSERT_TRUE(settled());  // leaving the name field fills in its saved password, if any
    tab->passwordField().setText(password);
    ASSERT_TRUE(until([&] {
      // The button shows the state of the tab's last refresh, so each pass refreshes it first. The
      // controller is asked as well, since both must agree at the moment of the click.
      app->refreshSettings();
      return tab->setUpButton().isEnabled() && chair->canSetUpWifi();
    }));
    tab->setUpButton().click();
    // The click has to start the set-up before it returns; callers check the busy texts straight
    // afterwards.
    ASSERT_TRUE(chair->wifiSetupState().isBusy()) << tab->resultLabel().text().toStdString();
  }

  // Declared so that users come after what they use: queue and saved refer to keychain, and
  // network to wifiInfo. Members are destroyed in reverse, so each user goes first.
  SecretServiceSession secrets;
  std::unique_ptr<Keychain> keychain;
  std::unique_ptr<KeychainQueue> queue;
  std::unique_ptr<SavedNetworks> saved;
  FixedWifiInfo wifiInfo;
  // Gives loopback as this computer's address. The set-up passes it to the chair as the host to
  // stream to, which brings the emulator's datagrams back to this machine.
  MacNetwork network{wifiInfo, [] { return MacNetwork::Interface{"wlan0", "127.0.0.1"}; }};
  ControllerRig rig{joiningChair(), ControllerRig::Cable::serial, speed};
  OskavelController* chair = nullptr;
  std::unique_ptr<AppDelegate> app;
  WifiTab* tab = nullptr;
};

// Follows one set-up from the tab to the chair and back: the choice of network, the commands over
// the cable, what is stored, and the move to UDP.
TEST_P(WifiSetUpFromTheTab, TheChairJoinsTheNetworkAndThenStreamsOverUdp) {
  EXPECT_EQ(tab->name(), QStringLiteral("Home"));
  // "Home" is listed although nothing is saved for it, because this computer is on it; only
  // "Cottage" comes from the store.
  EXPECT_EQ(tab->networks(), (std::vector<std::string>{"Home", "Cottage"}));
  EXPECT_EQ(tab->password(), QString());
  EXPECT_EQ(tab->statusLabel().text(), QStringLiteral("Not set up"));

  // A saved network's password is offered when it is chosen.
  tab->nameField().setCurrentIndex(1);
  // Qt emits activated only for a user's choice, not for setCurrentIndex, so the test sends it.
  Q_EMIT tab->nameField().activated(1);
  ASSERT_TRUE(until([&] { return tab->password() == QStringLiteral("cottage-pass"); }));
  EXPECT_TRUE(tab->sameNote().isVisibleTo(tab));

  setUp(QStringLiteral("hunter22"));
  EXPECT_EQ(tab->statusLabel().text(), QStringLiteral("Setting up Wi-Fi\u2026"));
  EXPECT_FALSE(tab->setUpButton().isEnabled());
  EXPECT_TRUE(menuHas("Wi-Fi: talking to Oskavel\u2026 (keep the cable plugged in)"));

  ASSERT_TRUE(until([&] { return rig.defaults.stringValue("wifiHost") == "127.0.0.1"; }))
      << chair->wifiTranscript();
  EXPECT_EQ(chair->wifiSetupState(), WifiSetupState::done("127.0.0.1"));
  // Read from the emulator's side: the name, password, host and port that really arrived over the
  // cable.
  EXPECT_EQ(rig.chair.wifiClient(),
            (ChairEmulator::WifiClient{"Home", "hunter22", "127.0.0.1", rig.udpPort}));
  ASSERT_TRUE(settled());
  EXPECT_EQ(saved->password("Home"), "hunter22");
  // "Home" is now a saved network as well as this computer's own, and must still be listed once.
  EXPECT_EQ(tab->networks(), (std::vector<std::string>{"Home", "Cottage"}));
  EXPECT_FALSE(rig.defaults.boolValue("wifiOff"));
  ASSERT_TRUE(until([&] { return tab->resultLabel().isVisibleTo(tab); }));
  EXPECT_EQ(tab->resultLabel().text(),
            QStringLiteral("\u2713 Wi-Fi is set up. Unplug the cable to use it."));
  // The chair streams again once it has left command mode; on the rig's fast clock a
  // pass of the tab's refresh can fall in a gap of its frames ("not receiving").
  EXPECT_TRUE(until([&] {
    return tab->statusLabel().text() == QStringLiteral("Set up \u00B7 on the USB cable now");
  })) << tab->statusLabel().text().toStdString();
  // Only the start is compared, because the text goes on with the time of the check.
  EXPECT_TRUE(tab->chairLabel().text().startsWith(
      QStringLiteral("Oskavel is on the network as 192.168.1.37, signal -61 dBm \u00B7 checked ")));

  tab->copyButton().click();
  const QString copied = QGuiApplication::clipboard()->text();
  EXPECT_TRUE(copied.contains(QStringLiteral(">wifi-setClient=Home,")));
  EXPECT_FALSE(copied.contains(QStringLiteral("hunter22"))) << "the password never leaves masked";

  ASSERT_TRUE(rig.moveToWifi());
  // Being on the Wi-Fi link is not enough: the status must also say that the chair is running.
  ASSERT_TRUE(until([&] { return chair->isOnWifi() && chair->status().kind == Kind::running; }));
  ASSERT_TRUE(until(
      [&] { return tab->statusLabel().text() == QStringLiteral("\u25CF Connected over Wi-Fi"); }));
  EXPECT_EQ(tab->detailLabel().text(),
            QStringLiteral("Receiving from Oskavel at 127.0.0.1 on \u201CHome\u201D."));
  EXPECT_FALSE(tab->checkButton().isVisibleTo(tab));
  EXPECT_TRUE(menuHas("Connected: Oskavel (Wi-Fi)"));
}

TEST_P(WifiSetUpFromTheTab, ATurnOffAwayFromTheCableIsSentOnceItIsBack) {
  setUp(QStringLiteral("hunter22"));
  ASSERT_TRUE(until([&] { return rig.defaults.stringValue("wifiHost") == "127.0.0.1"; }))
      << chair->wifiTranscript();
  ASSERT_TRUE(rig.moveToWifi());
  ASSERT_TRUE(until([&] { return chair->isOnWifi() && chair->status().kind == Kind::running; }));

  tab->offButton().click();
  // The computer's side is switched off at once and the host forgotten; the flag remembers that
  // the chair has still to be told.
  EXPECT_TRUE(rig.defaults.boolValue("wifiOffPending"));
  EXPECT_FALSE(rig.defaults.has("wifiHost"));
  ASSERT_TRUE(until([&] { return chair->status().kind == Kind::searching; }))
      << "the Wi-Fi link is dropped at once";
  ASSERT_TRUE(until([&] {
    return tab->statusLabel().text() == QStringLiteral("Off \u00B7 using the USB cable");
  }));
  EXPECT_EQ(tab->detailLabel().text(),
            QStringLiteral("Plug in the cable once to switch it off on Oskavel too."));

  // With the cable back the waiting command goes out with no further click.
  rig.moveToCable();
  ASSERT_TRUE(until([&] { return chair->wifiSetupState() == WifiSetupState::off(); }))
      << chair->wifiTranscript();
  // The first check asks the chair itself, the second that the request is not left over to be sent
  // again.
  EXPECT_FALSE(rig.chair.wifiOn());
  EXPECT_FALSE(rig.defaults.boolValue("wifiOffPending"));
  ASSERT_TRUE(
      until([&] { return tab->resultLabel().text() == QStringLiteral("\u2713 Wi-Fi is off."); }));
  EXPECT_FALSE(tab->detailLabel().isVisibleTo(tab));
}

TEST_P(WifiSetUpFromTheTab, AFailedSetUpSaysWhyAndKeepsNoPassword) {
  // Makes one command of the set-up fail, so the error text has to travel from the chair's reply
  // to the tab.
  rig.chair.setReply(">wifi-baseConfig", "wifi-baseConfig=ERR");
  setUp(QStringLiteral("hunter22"));
  ASSERT_TRUE(until([&] { return tab->resultLabel().isVisibleTo(tab); }));
  EXPECT_EQ(tab->resultLabel().text(),
            QStringLiteral("Didn't work: Oskavel's Wi-Fi module reported an error (ERR)."));
  // Lets any save reach the store first; otherwise the missing password could just be a late one.
  ASSERT_TRUE(settled());
  EXPECT_FALSE(saved->password("Home"));
  EXPECT_FALSE(rig.defaults.has("wifiHost"));
  EXPECT_TRUE(until([&] { return tab->setUpButton().isEnabled(); })) << "ready to try again";
}

INSTANTIATE_TEST_SUITE_P(Stores, WifiSetUpFromTheTab,
                         ::testing::Values(Store::memory, Store::secretService),
                         [](const auto& row) {
                           // Becomes the end of the test's name, where GoogleTest allows only
                           // letters, digits and underscores.
                           return std::string(row.param == Store::memory ? "memory" : "keyring");
                         });

}  // namespace
}  // namespace oskavel::test
