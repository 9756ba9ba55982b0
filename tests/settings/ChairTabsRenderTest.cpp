// The Oskavels and Wi-Fi tabs drawn offscreen in their states, light and dark, at
// device pixel ratios 1 and 2; the pictures are written to the build folder to be
// looked at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

#include "settings/ChairsTab.h"
#include "settings/ChairsTabTexts.h"
#include "settings/ScrollEdgePanel.h"
#include "settings/SettingsLooks.h"
#include "settings/SettingsPage.h"
#include "settings/SettingsWindow.h"
#include "settings/WifiTab.h"

namespace oskavel::test {
namespace {

using Facts = WifiTabTexts::Facts;

// A fixed clock: ages in the texts come from times written as `now` minus some seconds, so the
// expected words and the pictures don't depend on when the test runs.
constexpr double now = 5000;

// Every test runs once per look. It brings a tab into one state, saves its pictures through
// save(), then checks the texts and which widgets show. save() also selects the tab, and a widget
// on an unselected page doesn't count as visible, so shows() is meaningful only after it.
class ChairTabsRender : public ::testing::TestWithParam<Look> {
 protected:
  void SetUp() override {
    // Set before any widget is built, so that all of them start out with the look's colours.
    QApplication::setPalette(GetParam().palette());
    window = std::make_unique<SettingsWindow>(std::make_unique<ScrollEdgePanel>(
        EdgeValues{}, EdgeValues{}, 1.0, true, [] { return now; }));
    // The fixture keeps plain pointers and never deletes the tabs: they are handed to the window
    // below and are used only while it exists.
    chairs = new ChairsTab(QString::fromStdString(ChairsTabTexts::keysNote(true)));
    wifi = new WifiTab;
    // Zoom and General are empty widgets, there so that the tab bar looks complete in the
    // pictures.
    window->addTab(QStringLiteral("Zoom"), QStringLiteral("zoom-in"), new QWidget);
    window->addTab(QStringLiteral("Oskavels"), QStringLiteral("chair"), chairs);
    window->addTab(QStringLiteral("Wi-Fi"), QStringLiteral("network-wireless"), wifi);
    window->addTab(QStringLiteral("General"), QStringLiteral("preferences-system"), new QWidget);
    window->showWindow();
  }

  // Draws the window at both ratios. "Wi-Fi" in the state "done" at ratio 2 becomes
  // settings-wifi-done-, the look's name, then @2x.png: the tab name is lowercased and loses its
  // hyphen. `state` must therefore differ between the tests of one tab, or a later picture
  // replaces an earlier one.
  void save(const QString& tab, const QString& state) {
    window->resizeTab(tab);
    window->selectTab(tab);
    // The rows lay out their new texts as the event loop would before a frame.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    for (double ratio : {1.0, 2.0}) {
      const QImage image = renderWidget(*window, ratio);
      const QString file = QStringLiteral(OSKAVEL_PNG_DIR "/settings-%1-%2-%3@%4x.png")
                               .arg(tab.toLower().remove(QLatin1Char('-')), state,
                                    QString::fromUtf8(GetParam().name))
                               .arg(ratio);
      EXPECT_TRUE(image.save(file)) << file.toStdString();
    }
    // A text that grows a tab beyond a reasonable window height fails here, in whichever state it
    // appears.
    EXPECT_LT(window->height(), 800) << state.toStdString();
  }

  // The Wi-Fi tab for a chair on the cable, streaming, with this computer on "Home",
  // then as `tweak` leaves it.
  void showWifi(const std::function<void(Facts&)>& tweak, const WifiTabTexts::Line& shown = {}) {
    // The tweak runs after the defaults, so a test states only what differs. The name goes into
    // the field after the tweak for the same reason. `shown` is the line handed to refresh() along
    // with the facts.
    Facts f;
    f.running = true;
    f.canSetUp = true;
    f.now = now;
    f.mac = MacNetwork::Link::wifi("Home", "192.168.1.5");
    f.typedName = "Home";
    tweak(f);
    wifi->setName(QString::fromStdString(f.typedName));
    wifi->show(WifiTabTexts::refresh(f, shown));
  }

  // The facts of a finished set-up: the address is the one this computer has in showWifi(), and
  // the network is the one it is on.
  static void setUp(Facts& f) {
    f.host = "192.168.1.5";
    f.ssid = "Home";
  }

  // Asks whether the widget would show if its window did, so a hidden parent or an unselected tab
  // counts as hidden, while the window's own visibility doesn't matter.
  static bool shows(QWidget& widget) { return widget.isVisibleTo(widget.window()); }

  std::unique_ptr<SettingsWindow> window;
  ChairsTab* chairs = nullptr;
  WifiTab* wifi = nullptr;
};

TEST_P(ChairTabsRender, OskavelsWithoutAChair) {
  chairs->showChairs({});
  chairs->showConnected(ChairsTabTexts::firmwareLine(false, std::nullopt), false,
                        ChairsTabTexts::autoRecenterLine(false, std::nullopt));
  save(QStringLiteral("Oskavels"), QStringLiteral("none"));
  // With no chairs the list holds one explaining line instead of staying empty.
  EXPECT_EQ(chairs->rowTexts(),
            QStringList{QStringLiteral("None yet. Plug in Oskavel to add it.")});
  EXPECT_EQ(chairs->firmwareLabel().text(), QStringLiteral("Not connected"));
  EXPECT_FALSE(shows(chairs->getKeysButton()));
  EXPECT_TRUE(shows(chairs->importButton()));
}

TEST_P(ChairTabsRender, OskavelsWithTheConnectedChair) {
  // The three rows cover the variants: connected with a name, not connected and unnamed with a
  // fallback text, and one without a known version. The id is how the buttons are looked up below.
  chairs->showChairs(
      {{"0A1B2C3D-4E5F6071-8293A4B5", "Office", "Office", true, "2.4.1"},
       {"FFFFFFFF-4E5F6071-8293A4B5", std::nullopt, "Oskavel 2", false, "2.3.0"},
       {"0B1B2C3D-4E5F6071-8293A4B5", "<b>Home</b>", "<b>Home</b>", false, std::nullopt}});
  // A check 75 seconds old reads "1 min ago": the minutes are rounded down.
  chairs->showConnected(ChairsTabTexts::firmwareLine(true, "2.4.1"), false,
                        ChairsTabTexts::autoRecenterLine(
                            true, ChairsTabTexts::SeenCheck{75, Engine::Check::moved(1.4)}));
  save(QStringLiteral("Oskavels"), QStringLiteral("connected"));
  // The connected chair gets a tick and the others get spaces in its place. An unknown version
  // leaves out the number and the gap before it.
  EXPECT_EQ(chairs->rowTexts(), (QStringList{QStringLiteral("\u2713  Office   2.4.1"),
                                             QStringLiteral("     Oskavel 2   2.3.0"),
                                             QStringLiteral("     <b>Home</b>")}));
  EXPECT_EQ(chairs->firmwareLabel().text(), QStringLiteral("Firmware 2.4.1"));
  EXPECT_EQ(chairs->autoRecenterLabel().text(),
            QStringLiteral("Auto-recenter 1 min ago: moved 1.4\u00B0"));
  ASSERT_NE(chairs->renameButton("FFFFFFFF-4E5F6071-8293A4B5"), nullptr);
  // Button texts can carry an "&" that marks the shortcut letter, so it is taken out before
  // comparing.
  EXPECT_EQ(
      SettingsPage::withoutMnemonic(chairs->forgetButton("FFFFFFFF-4E5F6071-8293A4B5")->text()),
      QStringLiteral("Forget\u2026"));
  // The third chair's name contains tags. A QLabel guesses the format by default and would draw
  // that name in bold, so each label in the list has to be set to plain text.
  for (QLabel* label : chairs->chairList().findChildren<QLabel*>()) {
    EXPECT_EQ(label->textFormat(), Qt::PlainText) << "a name is never markup";
  }
}

TEST_P(ChairTabsRender, OskavelsWaitingForKeys) {
  chairs->showChairs(
      {{"0A1B2C3D-4E5F6071-8293A4B5", std::nullopt, "Oskavel", false, std::nullopt}});
  // The flag alone brings up the button for getting keys; the empty last text hides the
  // auto-recenter label instead of leaving a blank line.
  chairs->showConnected(ChairsTabTexts::firmwareLine(false, std::nullopt), true, "");
  save(QStringLiteral("Oskavels"), QStringLiteral("needs-keys"));
  EXPECT_TRUE(shows(chairs->getKeysButton()));
  EXPECT_FALSE(shows(chairs->autoRecenterLabel()));
}

// Without a key server the tab says where keys come from and offers only the import.
TEST_P(ChairTabsRender, OskavelsWaitingForKeysWithoutAKeyServer) {
  // The note is given at construction, and the fixture's tab was built with the key server's
  // version of it, so this test needs a tab of its own, outside the window.
  ChairsTab tab(QString::fromStdString(ChairsTabTexts::keysNote(false)));
  tab.showChairs({{"0A1B2C3D-4E5F6071-8293A4B5", std::nullopt, "Oskavel", false, std::nullopt}});
  tab.showConnected(ChairsTabTexts::firmwareLine(false, std::nullopt), false, "");
  // At least 460 wide, and as tall as the layout asks for. With no window around it, the tab has
  // to be sized here.
  tab.resize(tab.sizeHint().expandedTo(QSize(460, 0)));
  tab.show();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  for (double ratio : {1.0, 2.0}) {
    const QString file =
        QStringLiteral(OSKAVEL_PNG_DIR "/settings-oskavels-no-key-server-%1@%2x.png")
            .arg(QString::fromUtf8(GetParam().name))
            .arg(ratio);
    EXPECT_TRUE(renderWidget(tab, ratio).save(file)) << file.toStdString();
  }
  EXPECT_TRUE(tab.keysNoteLabel().text().contains(QStringLiteral("ask Varnel")));
  // The tab is its own top-level widget, so visibility is measured against it and shows() isn't
  // needed.
  EXPECT_FALSE(tab.getKeysButton().isVisibleTo(&tab));
  EXPECT_TRUE(tab.importButton().isVisibleTo(&tab));
}

TEST_P(ChairTabsRender, WifiWithoutAChair) {
  // Both flags are off: nothing is streaming and no set-up can start. The buttons for setting up
  // and checking stay in place but are disabled.
  showWifi([](Facts& f) {
    f.running = false;
    f.canSetUp = false;
    f.mac = MacNetwork::Link::wired("192.168.1.5");
  });
  save(QStringLiteral("Wi-Fi"), QStringLiteral("no-chair"));
  EXPECT_EQ(wifi->statusLabel().text(), QStringLiteral("Not set up"));
  EXPECT_EQ(wifi->macLabel().text(), QStringLiteral("This computer: Ethernet \u00B7 192.168.1.5"));
  EXPECT_TRUE(shows(wifi->cableNote()));
  EXPECT_FALSE(wifi->setUpButton().isEnabled());
  EXPECT_FALSE(wifi->checkButton().isEnabled());
  EXPECT_FALSE(shows(wifi->copyButton()));
}

TEST_P(ChairTabsRender, WifiWithAChairOnTheCable) {
  // The typed name differs from "Home", the network this computer is on, and the note about using
  // the same network is expected to show.
  showWifi([](Facts& f) { f.typedName = "Cottage"; });
  save(QStringLiteral("Wi-Fi"), QStringLiteral("connected"));
  EXPECT_EQ(wifi->statusLabel().text(), QStringLiteral("Not set up"));
  EXPECT_FALSE(shows(wifi->detailLabel()));
  EXPECT_TRUE(wifi->setUpButton().isEnabled());
  EXPECT_EQ(SettingsPage::withoutMnemonic(wifi->setUpButton().text()),
            QStringLiteral("Set Up Wi-Fi"));
  EXPECT_FALSE(shows(wifi->cableNote()));
  EXPECT_FALSE(shows(wifi->resultLabel()));
  EXPECT_TRUE(shows(wifi->sameNote()));
  // The password is drawn as dots, so it appears neither on screen nor in the saved pictures.
  EXPECT_EQ(wifi->passwordField().echoMode(), QLineEdit::Password);
}

TEST_P(ChairTabsRender, WifiSettingUp) {
  wifi->setPassword(QStringLiteral("hunter22"));
  // A transcript already exists here, yet the copy button stays hidden while the set-up runs;
  // WifiDone has the same fact and shows it.
  showWifi([](Facts& f) {
    f.state = WifiSetupState::running();
    f.canSetUp = false;
    f.transcriptEmpty = false;
  });
  save(QStringLiteral("Wi-Fi"), QStringLiteral("running"));
  EXPECT_EQ(wifi->statusLabel().text(), QStringLiteral("Setting up Wi-Fi\u2026"));
  EXPECT_EQ(wifi->detailLabel().text(), QStringLiteral("Keep the cable plugged in."));
  EXPECT_FALSE(wifi->setUpButton().isEnabled());
  EXPECT_FALSE(wifi->offButton().isEnabled());
  EXPECT_FALSE(shows(wifi->copyButton()));
  EXPECT_FALSE(shows(wifi->cableNote()));
}

TEST_P(ChairTabsRender, WifiDone) {
  showWifi([](Facts& f) {
    setUp(f);
    f.state = WifiSetupState::done("192.168.1.5");
    // Checked one second before `now`, which is worded as "just now" and not as a number of
    // seconds.
    f.chair = WifiChairStatus{"192.168.1.37", -61, now - 1};
    f.transcriptEmpty = false;
  });
  save(QStringLiteral("Wi-Fi"), QStringLiteral("done"));
  EXPECT_EQ(wifi->statusLabel().text(), QStringLiteral("Set up \u00B7 on the USB cable now"));
  EXPECT_EQ(wifi->chairLabel().text(),
            QStringLiteral("Oskavel is on the network as 192.168.1.37, signal -61 dBm \u00B7 "
                           "checked just now"));
  EXPECT_EQ(wifi->resultLabel().text(),
            QStringLiteral("\u2713 Wi-Fi is set up. Unplug the cable to use it."));
  // A saved host and network turn "Set Up Wi-Fi" into "Set Up Again".
  EXPECT_EQ(SettingsPage::withoutMnemonic(wifi->setUpButton().text()),
            QStringLiteral("Set Up Again"));
  EXPECT_TRUE(shows(wifi->copyButton()));
}

TEST_P(ChairTabsRender, WifiFailed) {
  showWifi([](Facts& f) {
    f.state = WifiSetupState::failed(
        "Oskavel didn't join \u201CHome\u201D. Check the Wi-Fi password (the one phones use to "
        "join \u201CHome\u201D, not the router's admin password), that it's a 2.4 GHz network, "
        "and that Oskavel is in range of the router.");
    // No address means that the chair was asked and wasn't on the network; the time still counts,
    // and 30 seconds give "checked 30 s ago".
    f.chair = WifiChairStatus{std::nullopt, std::nullopt, now - 30};
    f.transcriptEmpty = false;
  });
  save(QStringLiteral("Wi-Fi"), QStringLiteral("failed"));
  // The tab puts "Didn't work: " before the reason, so the reasons themselves must not begin with
  // it.
  EXPECT_TRUE(
      wifi->resultLabel().text().startsWith(QStringLiteral("Didn't work: Oskavel didn't join")));
  EXPECT_EQ(wifi->chairLabel().text(),
            QStringLiteral("Oskavel isn't on the network (checked 30 s ago)"));
}

TEST_P(ChairTabsRender, WifiOffUntilTheCableIsBack) {
  showWifi([](Facts& f) {
    f.running = false;
    f.canSetUp = false;
    f.wifiOff = true;
    // Turned off here but not yet on the chair, which gives the request to plug in the cable once.
    f.wifiOffPending = true;
    f.state = WifiSetupState::done("192.168.1.5");  // the set-up before it was turned off
  });
  save(QStringLiteral("Wi-Fi"), QStringLiteral("off"));
  EXPECT_FALSE(shows(wifi->resultLabel())) << "the set-up's result is over";
  EXPECT_EQ(wifi->statusLabel().text(), QStringLiteral("Off \u00B7 using the USB cable"));
  EXPECT_EQ(wifi->detailLabel().text(),
            QStringLiteral("Plug in the cable once to switch it off on Oskavel too."));
  // With Wi-Fi off these two buttons are hidden, not merely disabled as in the other states.
  EXPECT_FALSE(shows(wifi->checkButton()));
  EXPECT_FALSE(shows(wifi->offButton()));
}

TEST_P(ChairTabsRender, WifiConnectedOverWifi) {
  showWifi([](Facts& f) {
    setUp(f);
    f.onWifi = true;
    f.canSetUp = false;
    f.senderAddress = "192.168.1.37";
    f.state = WifiSetupState::done("192.168.1.5");
    // This check is five minutes old, but data is arriving over Wi-Fi now, so the labels for reach
    // and result and the check button are all hidden.
    f.chair = WifiChairStatus{"192.168.1.37", -80, now - 300};
    f.transcriptEmpty = false;
  });
  save(QStringLiteral("Wi-Fi"), QStringLiteral("on-wifi"));
  EXPECT_EQ(wifi->statusLabel().text(), QStringLiteral("\u25CF Connected over Wi-Fi"));
  EXPECT_EQ(wifi->detailLabel().text(),
            QStringLiteral("Receiving from Oskavel at 192.168.1.37 on \u201CHome\u201D."));
  EXPECT_FALSE(shows(wifi->reachLabel()));
  EXPECT_FALSE(shows(wifi->checkButton()));
  EXPECT_FALSE(shows(wifi->resultLabel()));
}

TEST_P(ChairTabsRender, WifiRefusedAndNotReached) {
  showWifi(
      [](Facts& f) {
        setUp(f);
        // The chair reported itself on the network 40 seconds ago, but its last data came 25
        // seconds ago from that same address. The line therefore says that nothing arrives now,
        // and gives the age of the data, not of the check.
        f.chair = WifiChairStatus{"192.168.1.37", -61, now - 40};
        f.seen = std::make_pair(std::string("192.168.1.37"), now - 25);
      },
      {"The password must be 8 to 60 characters.", WifiTabTexts::Tone::red, true});
  save(QStringLiteral("Wi-Fi"), QStringLiteral("refused"));
  EXPECT_TRUE(wifi->reachLabel().text().startsWith(
      QStringLiteral("\u2717 Nothing from Oskavel's Wi-Fi reaches this computer (last 25 s ago)")));
  EXPECT_EQ(wifi->resultLabel().text(), QStringLiteral("The password must be 8 to 60 characters."));
}

// The look's name becomes part of the test name, where GoogleTest accepts only letters, digits and
// underscores, and names must be unique. It goes into the picture's file name as well.
INSTANTIATE_TEST_SUITE_P(Looks, ChairTabsRender, ::testing::ValuesIn(looks),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace oskavel::test
