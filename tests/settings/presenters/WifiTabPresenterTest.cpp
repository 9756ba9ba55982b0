// The Wi-Fi tab through the application, on a fake controller: what a set-up is
// sent and refused, the saved networks it offers, the status timer's end of a
// set-up and its late turn-off, "Copy Details", and the menu's way in.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "settings/SettingsPage.h"
#include "settings/SettingsWindow.h"
#include "settings/WifiTab.h"
#include "settings/presenters/SettingsAppFixture.h"
#include "settings/presenters/WifiTabPresenter.h"
#include "support/qt/SpinUntil.h"

namespace oskavel::test {
namespace {

// Tests the tab against a fake controller whose state the tests set by hand. The tab learns of a
// change at the next timerFired or refreshSettings, so a test changes the state, fires, then
// looks. Saved passwords pass through a queue and need settled or spinUntil before they are read.
class WifiTabTest : public ::testing::Test, public SettingsAppFixture {
 protected:
  // The chair is made ready after launch but before the tab opens, so the tab's first look already
  // finds a chair that is running and can be set up.
  WifiTab& open() {
    launch();
    chair().chairStatus = ChairStatus::Kind::running;
    chair().canSetUp = true;
    app->openSettings(QStringLiteral("Wi-Fi"));
    return app->settingsPresenter()->wifiTab();
  }
  // Asks whether the widget would show if its window did, so the answer does not depend on the
  // window being on the screen.
  static bool shows(QWidget& widget) { return widget.isVisibleTo(widget.window()); }
};

TEST_F(WifiTabTest, ANeverSetUpChairOnTheCableCanBeSetUp) {
  WifiTab& tab = open();
  EXPECT_EQ(app->settingsPresenter()->window().selectedTab(), QStringLiteral("Wi-Fi"));
  EXPECT_EQ(tab.macLabel().text(),
            QStringLiteral("This computer: \u201CHome\u201D \u00B7 192.168.1.5"));
  EXPECT_EQ(tab.statusLabel().text(), QStringLiteral("Not set up"));
  EXPECT_FALSE(shows(tab.detailLabel()));
  EXPECT_TRUE(tab.setUpButton().isEnabled());
  EXPECT_FALSE(shows(tab.cableNote()));
  EXPECT_FALSE(shows(tab.resultLabel()));
  EXPECT_EQ(tab.name(), QStringLiteral("Home")) << "this computer's network to start with";
}

// Goes through three reasons for refusal in turn: the password, the network and the cable. In each
// case the list of plans must stay empty, as that is what the controller was asked to do.
TEST_F(WifiTabTest, ARefusedSetUpSaysWhyInRedAndSendsNothing) {
  WifiTab& tab = open();
  // Seven characters, one short of the lowest length allowed.
  tab.setPassword(QStringLiteral("hunter2"));
  tab.setUpButton().click();
  EXPECT_EQ(tab.resultLabel().text(), QStringLiteral("The password must be 8 to 60 characters."));
  EXPECT_TRUE(shows(tab.resultLabel()));
  EXPECT_EQ(tab.result().tone, WifiTabTexts::Tone::red);
  EXPECT_TRUE(chair().plans.empty());
  // A refused set-up must not leave its network name behind in the defaults either.
  EXPECT_FALSE(stored().has("wifiSSID"));
  // The timer's pass replaces the result when the set-up's state has news; an idle state has none,
  // so the refusal must survive it.
  app->timerFired();
  EXPECT_TRUE(shows(tab.resultLabel())) << "it stays while the state is idle";

  preferred.reset();  // this computer leaves the network
  // Eight characters, so the password passes and the missing network is what stops the set-up.
  tab.setPassword(QStringLiteral("hunter22"));
  tab.setUpButton().click();
  EXPECT_EQ(
      tab.resultLabel().text(),
      QStringLiteral("This computer isn't on a network. Connect it to Wi-Fi or Ethernet first."));
  EXPECT_TRUE(chair().plans.empty());

  chair().canSetUp = false;  // the cable is out
  // The address is back, so this refusal rests on the cable and not on the network.
  preferred = MacNetwork::Interface{"wlan0", "192.168.1.5"};
  tab.setUpButton().click();
  EXPECT_TRUE(chair().plans.empty());
  EXPECT_TRUE(shows(tab.cableNote()));
}

TEST_F(WifiTabTest, ASetUpThatWorksStoresTheHostAndSavesThePasswordOnce) {
  WifiTab& tab = open();
  // Left from an earlier turn-off; the set-up that works has to clear it.
  defaults->set("wifiOff", true);
  // Both values carry spaces to show the difference: the name is trimmed to "Home", while the
  // password keeps its last space, which can be a real part of it.
  tab.setName(QStringLiteral(" Home "));
  tab.setPassword(QStringLiteral("hunter22 "));
  tab.setUpButton().click();
  ASSERT_EQ(chair().plans.size(), 1u);
  EXPECT_EQ(chair().plans[0], (WifiPlan{"Home", "hunter22 ", "192.168.1.5", 3000}));
  // The name is stored at the click, the host only once the chair has joined.
  EXPECT_EQ(stored().stringValue("wifiSSID"), "Home");
  // Without this wait the next check could pass merely because a save was still queued.
  ASSERT_TRUE(settled());
  EXPECT_FALSE(savedNetworks.password("Home")) << "saved only once it worked";
  EXPECT_EQ(tab.statusLabel().text(), QStringLiteral("Setting up Wi-Fi\u2026"));
  EXPECT_EQ(tab.detailLabel().text(), QStringLiteral("Keep the cable plugged in."));
  const auto busyMenu = StatusMenu::build(app->menuSnapshot());

  // The fake's state is moved to the end by hand; nothing in the application reacts before
  // timerFired.
  chair().wifiState = WifiSetupState::done("192.168.1.5");
  chair().wifiChair = WifiChairStatus{"192.168.1.37", -61, chair().clock};
  app->timerFired();
  EXPECT_EQ(stored().stringValue("wifiHost"), "192.168.1.5");
  EXPECT_FALSE(stored().boolValue("wifiOff"));
  // The flag has to be written as false, not just be missing, which is why both lines are needed.
  EXPECT_TRUE(stored().has("wifiOffPending"));
  EXPECT_FALSE(stored().boolValue("wifiOffPending"));
  ASSERT_TRUE(settled());
  EXPECT_EQ(savedNetworks.password("Home"), "hunter22 ");
  EXPECT_EQ(tab.resultLabel().text(),
            QStringLiteral("\u2713 Wi-Fi is set up. Unplug the cable to use it."));
  // A button's text can contain the ampersand that marks its keyboard shortcut, so it is taken out
  // before comparing.
  EXPECT_EQ(SettingsPage::withoutMnemonic(tab.setUpButton().text()),
            QStringLiteral("Set Up Again"));
  EXPECT_EQ(tab.statusLabel().text(), QStringLiteral("Set up \u00B7 on the USB cable now"));

  // Changes the stored password while the state is still "done". If each pass of the timer acted
  // on that state, "hunter22 " would be written back over it.
  savedNetworks.save("changed since", "Home");
  app->timerFired();
  ASSERT_TRUE(settled());
  EXPECT_EQ(savedNetworks.password("Home"), "changed since") << "the same state acts once";
}

// The password is held from the click until the set-up ends, and a failure has to drop it. The
// proof is a later success, which must find nothing to save.
TEST_F(WifiTabTest, AFailedSetUpForgetsItsPassword) {
  WifiTab& tab = open();
  tab.setPassword(QStringLiteral("hunter22"));
  tab.setUpButton().click();
  chair().wifiState = WifiSetupState::failed(
      "Oskavel didn't answer (command mode). Unplug it and "
      "plug it back in, then try again.");
  app->timerFired();
  EXPECT_EQ(tab.resultLabel().text(),
            QStringLiteral("Didn't work: Oskavel didn't answer (command mode). Unplug it and plug "
                           "it back in, then try again."));
  // The host is still stored for this run, as that comes from the state itself, but no password
  // belongs to it.
  chair().wifiState = WifiSetupState::done("192.168.1.5");  // a later run, not from the tab
  app->timerFired();
  ASSERT_TRUE(settled());
  EXPECT_FALSE(savedNetworks.password("Home"));
  EXPECT_EQ(stored().stringValue("wifiHost"), "192.168.1.5");
}

// Turning off has two halves: this computer stops using Wi-Fi at once, and the chair is told when
// the cable is back. The test holds the cable out between the two.
TEST_F(WifiTabTest, TurningOffWithoutTheCableWaitsForIt) {
  WifiTab& tab = open();
  // A set-up that worked, then the cable comes out.
  chair().wifiState = WifiSetupState::done("192.168.1.5");
  // No button was clicked here: the "done" state alone makes the tab store the host.
  app->timerFired();
  EXPECT_EQ(stored().stringValue("wifiHost"), "192.168.1.5");
  EXPECT_EQ(tab.resultLabel().text(),
            QStringLiteral("\u2713 Wi-Fi is set up. Unplug the cable to use it."));
  // Without its cable the chair can take no commands, and nothing is being received from it.
  chair().canSetUp = false;
  chair().chairStatus = ChairStatus::Kind::searching;
  app->refreshSettings();
  tab.offButton().click();
  EXPECT_FALSE(shows(tab.resultLabel())) << "the set-up's result is over";
  EXPECT_FALSE(stored().has("wifiHost"));
  EXPECT_TRUE(stored().boolValue("wifiOff"));
  EXPECT_TRUE(stored().boolValue("wifiOffPending"));
  // Nothing may be sent yet; the request lives only in the wifiOffPending flag.
  EXPECT_TRUE(chair().calls.empty());
  EXPECT_EQ(tab.statusLabel().text(), QStringLiteral("Off \u00B7 using the USB cable"));
  EXPECT_EQ(tab.detailLabel().text(),
            QStringLiteral("Plug in the cable once to switch it off on Oskavel too."));
  EXPECT_FALSE(shows(tab.checkButton()));
  EXPECT_FALSE(shows(tab.offButton()));

  // A pass without the cable must neither send the command nor give up on it.
  app->timerFired();
  EXPECT_TRUE(chair().calls.empty()) << "still no cable";
  EXPECT_FALSE(shows(tab.resultLabel()));
  chair().canSetUp = true;
  app->timerFired();
  // Comparing the whole list shows that the command went out exactly once.
  EXPECT_EQ(chair().calls, std::vector<std::string>{"turnOffWifi"});
  // Cleared when the command is sent, before the chair has confirmed, so that the next pass does
  // not send it again.
  EXPECT_FALSE(stored().boolValue("wifiOffPending"));
  // The confirmation comes as a separate state, and only then does the tab report the result.
  chair().wifiState = WifiSetupState::off();
  app->timerFired();
  EXPECT_EQ(tab.resultLabel().text(), QStringLiteral("\u2713 Wi-Fi is off."));
  EXPECT_FALSE(shows(tab.detailLabel()));
}

TEST_F(WifiTabTest, TheSavedNetworksAreOfferedWithThisComputersFirst) {
  // Saved in neither the order of the alphabet nor the order expected below, so the list has to be
  // sorted: this computer's network first, then the others by name.
  savedNetworks.save("cottage-pass", "Cottage");
  savedNetworks.save("home-pass", "Home");
  savedNetworks.save("attic-pass", "Attic");
  WifiTab& tab = open();
  ASSERT_TRUE(settled()) << "the saved networks come from the secret store's queue";
  EXPECT_EQ(tab.networks(), (std::vector<std::string>{"Home", "Attic", "Cottage"}));
  // The name field starts on "Home", so its saved password is filled in without a choice by the
  // user.
  EXPECT_EQ(tab.password(), QStringLiteral("home-pass"));

  // Index 2 is "Cottage" in the list above. The signal is sent by hand because setCurrentIndex
  // does not emit activated.
  tab.nameField().setCurrentIndex(2);
  Q_EMIT tab.nameField().activated(2);
  // The password is looked up through the queue, so it arrives some time after the choice.
  ASSERT_TRUE(spinUntil([&] { return tab.password() == QStringLiteral("cottage-pass"); }));
  EXPECT_TRUE(shows(tab.sameNote()));
  EXPECT_EQ(tab.sameNote().text(),
            QStringLiteral(
                "This computer is on \u201CHome\u201D. Oskavel has to be on the same network."));

  // A typed name that is not in the list. The password of "Cottage" must not stay behind, or it
  // would be sent to the wrong network.
  tab.setName(QStringLiteral("Library"));
  Q_EMIT tab.nameField().lineEdit()->editingFinished();
  ASSERT_TRUE(settled());
  EXPECT_EQ(tab.password(), QString()) << "a network without a saved password empties the field";
}

// The name of this computer's network comes from NetworkManager without waiting, so
// it may come after the tab opened: it then joins the list and the untouched name field.
TEST_F(WifiTabTest, ThisComputersNetworkLearntLaterJoinsTheListAndAnUntouchedNameField) {
  savedNetworks.save("home-pass", "Home");
  savedNetworks.save("attic-pass", "Attic");
  wifiInfo.setWireless("wlan0", std::nullopt);  // known as Wi-Fi, its network not yet
  WifiTab& tab = open();
  ASSERT_TRUE(settled());
  // With no name known the field stays empty rather than taking the first saved network.
  EXPECT_EQ(tab.name(), QString());
  EXPECT_EQ(tab.macLabel().text(), QStringLiteral("This computer: Wi-Fi \u00B7 192.168.1.5"));

  // No timer or refresh follows: the news itself has to reach the open tab.
  wifiInfo.setWireless("wlan0", "Home");  // the late answer
  EXPECT_EQ(tab.name(), QStringLiteral("Home"));
  ASSERT_TRUE(settled());
  EXPECT_EQ(tab.password(), QStringLiteral("home-pass"));
  // "Home" moves to the front and is not listed a second time as a saved network.
  EXPECT_EQ(tab.networks(), (std::vector<std::string>{"Home", "Attic"}));
  EXPECT_EQ(tab.macLabel().text(),
            QStringLiteral("This computer: \u201CHome\u201D \u00B7 192.168.1.5"));

  // From here on the name is the user's own, which the next change of network must leave alone.
  tab.setName(QStringLiteral("Attic"));
  Q_EMIT tab.nameField().lineEdit()->editingFinished();
  ASSERT_TRUE(settled());
  wifiInfo.setWireless("wlan0", "Cottage");
  EXPECT_EQ(tab.name(), QStringLiteral("Attic")) << "the user's choice stays";
  EXPECT_EQ(tab.password(), QStringLiteral("attic-pass"));
  // "Cottage" leads the list although it has no saved password, and "Home" goes back among the
  // saved names in order.
  EXPECT_EQ(tab.networks(), (std::vector<std::string>{"Cottage", "Attic", "Home"}));
}

TEST_F(WifiTabTest, CopyDetailsCopiesTheTranscriptForAMoment) {
  WifiTab& tab = open();
  EXPECT_FALSE(shows(tab.copyButton())) << "nothing has run yet";
  // The transcript arrives with the password already masked by bullets; the tab copies it as it
  // stands.
  chair().transcript =
      "   0.0 s  \u2192 >wifi-setClient=Home,\u2022\u2022\u2022\u2022\u2022\u2022,192.168.1.5,3000";
  app->timerFired();
  ASSERT_TRUE(shows(tab.copyButton()));
  tab.copyButton().click();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromStdString(chair().transcript));
  EXPECT_EQ(SettingsPage::withoutMnemonic(tab.copyButton().text()), QStringLiteral("Copied"));
  // The label returns by a timer of its own. The extra 3000 ms give a slow machine time before the
  // wait counts as failed.
  ASSERT_TRUE(spinUntil(
      [&] {
        return SettingsPage::withoutMnemonic(tab.copyButton().text()) ==
               QStringLiteral("Copy Details");
      },
      WifiTabPresenter::copiedMilliseconds + 3000));
}

TEST_F(WifiTabTest, TheMenuWarnsWhenThisComputersAddressChanged) {
  // Set before the launch: the chair was told to stream to .5, but this computer now has .9, so
  // its data would go to the wrong address.
  defaults->set("wifiHost", std::string("192.168.1.5"));
  preferred = MacNetwork::Interface{"wlan0", "192.168.1.9"};
  launch();
  auto items = StatusMenu::build(app->menuSnapshot());
  const auto warning = std::find_if(items.begin(), items.end(), [](const MenuItem& entry) {
    return entry.title == "\u26A0\uFE0F Wi-Fi needs setting up again\u2026";
  });
  ASSERT_NE(warning, items.end());
  ASSERT_TRUE(warning->enabled());
  // Goes through the item's action, as a click in the menu would, and that has to open the
  // settings on the right tab.
  app->perform(warning->action);
  SettingsPresenter& settings = *app->settingsPresenter();
  EXPECT_EQ(settings.window().selectedTab(), QStringLiteral("Wi-Fi"));
  EXPECT_EQ(settings.wifiTab().statusLabel().text(), QStringLiteral("\u26A0\uFE0F Set up again"));
  EXPECT_EQ(settings.wifiTab().detailLabel().text(),
            QStringLiteral("This computer's address changed (192.168.1.5 \u2192 192.168.1.9)."));
  EXPECT_EQ(SettingsPage::withoutMnemonic(settings.wifiTab().setUpButton().text()),
            QStringLiteral("Set Up Again"));

  // The old address is back, so the stored host is right again and the next menu needs no warning.
  preferred = MacNetwork::Interface{"wlan0", "192.168.1.5"};
  items = StatusMenu::build(app->menuSnapshot());
  EXPECT_TRUE(std::none_of(items.begin(), items.end(), [](const MenuItem& entry) {
    // Compared by action and not by title, so an entry leading to the tab under another text would
    // be caught too.
    return entry.action == MenuAction::showWifiSettings;
  }));
}

}  // namespace
}  // namespace oskavel::test
