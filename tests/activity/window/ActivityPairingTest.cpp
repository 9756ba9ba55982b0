// Pairing through the Activity window with a phone of our own: a WebSocket client on
// 127.0.0.1 that pairs with the code the window shows, appears in the list, and is
// told to unpair when the window forgets it.
#include <gtest/gtest.h>

#include "support/qt/QtPrinters.h"

#include <QPushButton>

#include "activity/SyncServer.h"
#include "activity/window/ActivityFixture.h"
#include "activity/window/ActivityView.h"
#include "activity/window/ActivityWindow.h"
#include "activity/window/Glyph.h"
#include "activity/window/PhonesSection.h"
#include "support/activity/SyncTestClient.h"
#include "support/common/TempDir.h"
#include "support/platform/RecordingAdvertiser.h"
#include "support/qt/SpinUntil.h"
#include "ui/ActivityLabel.h"

namespace oskavel::test {
namespace {

using namespace Qt::Literals::StringLiterals;

// Drives pairing from both ends: a real SyncServer listens on the loopback address while the
// Activity window shows its code, and a test client answers over the socket. The server keeps its
// store in a temporary folder and is handed to the window as its source of phones. News of a
// pairing travels from the server's onChange to the window's refresh, so a test that waits for a
// new row must set that callback and let events run.
class ActivityPairingTest : public ::testing::Test, public ActivityFixture {
 protected:
  ActivityPairingTest() {
    SyncServer::Options options;
    options.storeURL = dir.path() / "paired.json";
    options.advertiser = std::make_shared<RecordingAdvertiser>(true);
    options.macName = [] { return std::string("desk"); };
    options.installID = [] { return std::string("install-1"); };
    options.address = QHostAddress::LocalHost;
    server = std::make_unique<SyncServer>(log, hub, options);
  }
  ~ActivityPairingTest() override {
    // The callback uses window, so it is cleared before window is reset. The window goes next
    // because its sources hold a bare pointer to the server.
    server->onChange = nullptr;
    window.reset();
    server.reset();
  }

  TempDir dir;
  std::unique_ptr<SyncServer> server;
  std::unique_ptr<ActivityWindow> window;
};

TEST_F(ActivityPairingTest, APhonePairsWithTheShownCodeAndIsForgotten) {
  server->start();
  // The client needs a real port number, and port() may still be 0 just after start().
  ASSERT_TRUE(spinUntil([this] { return server->port() != 0 && server->isListening(); }));
  ActivityModel::Sources s = sources();
  s.phones = server.get();
  s.clock = [] { return Date::now(); };
  window = std::make_unique<ActivityWindow>(s, ActivityWindow::Options{});
  server->onChange = [this] { window->refresh(); };  // as the application wires it
  window->present();
  PhonesSection& section = *window->view().phones();
  EXPECT_FALSE(shown(section.offlineNote()));
  ASSERT_EQ(section.pairButton()->text(), u"Pair iPhone\u2026"_s);

  section.pairButton()->click();
  ASSERT_TRUE(shown(section.codeBox()));
  EXPECT_FALSE(shown(section.pairButton()));
  // This is a copy, so the space can be taken out below: a display such as "042 917" becomes the
  // six digits that are sent.
  QString shownCode = section.codeBox()->code()->text();
  ASSERT_EQ(shownCode.size(), 7) << "two groups of three digits";
  EXPECT_EQ(shownCode[3], QLatin1Char(' '));
  shownCode.remove(QLatin1Char(' '));

  // The phone's name comes from outside: markup in it stays text.
  const std::string name = "Anna's <b>phone</b>";
  SyncTestClient phone;
  ASSERT_TRUE(phone.connectTo(server->port()));
  SyncMessage pair("pair");
  pair.code = shownCode.toStdString();
  pair.deviceID = "phone-7";
  pair.device = name;
  auto reply = phone.ask(pair);
  ASSERT_TRUE(reply);
  ASSERT_EQ(reply->type, "paired");

  // The client can have its reply before the window has refreshed, so the row is waited for.
  ASSERT_TRUE(spinUntil([&] { return section.rows().size() == 1; }));
  PhoneRow& row = *section.rows()[0];
  EXPECT_EQ(row.name()->text(), QString::fromStdString(name));
  // The text alone would match even if the label rendered markup; the format is what rules that
  // out.
  EXPECT_EQ(row.name()->textFormat(), Qt::PlainText);
  EXPECT_EQ(row.status()->text(), u"Not synced yet"_s);
  EXPECT_EQ(row.glyph()->tone(), ActivityStyle::Tone::accent) << "connected now";
  EXPECT_FALSE(shown(section.codeBox())) << "the used code is gone";
  EXPECT_EQ(section.pairButton()->text(), u"Pair Another iPhone\u2026"_s);

  // The list drops this row on the click, so the row reference is not used afterwards.
  row.forgetButton()->click();
  auto notice = phone.next();
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->type, "unpair");
  EXPECT_TRUE(section.rows().empty());
  EXPECT_TRUE(server->devices().empty());
  EXPECT_EQ(section.pairButton()->text(), u"Pair iPhone\u2026"_s);
}

// Shown, the window reloads by itself only when time changes what it shows: at the
// next day, or sooner when a code is open, when it expires.
TEST_F(ActivityPairingTest, TheShownWindowReloadsWhenTimeChangesWhatItShows) {
  ActivityModel::Sources s = sources();
  s.phones = server.get();
  s.clock = [] { return Date::now(); };  // the server's codes run on the real clock
  window = std::make_unique<ActivityWindow>(s, ActivityWindow::Options{});
  window->present();
  ASSERT_TRUE(window->reloadTimerRunning());
  EXPECT_GT(window->reloadDueIn(), std::chrono::minutes(5)) << "at the next day";
  window->view().phones()->pairButton()->click();
  ASSERT_TRUE(server->pairingCode());
  EXPECT_LE(window->reloadDueIn(), std::chrono::milliseconds(300'100)) << "at the code's expiry";
  EXPECT_GT(window->reloadDueIn(), std::chrono::minutes(4));
  window->view().phones()->codeBox()->cancelButton()->click();
  EXPECT_GT(window->reloadDueIn(), std::chrono::minutes(5));
}

TEST_F(ActivityPairingTest, ClosingTheWindowEndsPairing) {
  ActivityModel::Sources s = sources();
  s.phones = server.get();
  window = std::make_unique<ActivityWindow>(s, ActivityWindow::Options{});
  window->present();
  // The server was not started in this test: a code is opened and withdrawn without a listening
  // socket.
  window->view().phones()->pairButton()->click();
  ASSERT_TRUE(server->pairingCode());
  window->close();
  EXPECT_FALSE(server->pairingCode());
  EXPECT_FALSE(window->reloadTimerRunning());
}

}  // namespace
}  // namespace oskavel::test
