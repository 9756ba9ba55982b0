// The update check against a local HTTPS feed.
#include "app/update/UpdateCheck.h"

#include <gtest/gtest.h>

#include <QTcpServer>

#include "app/update/UpdateConfig.h"
#include "platform/NetworkThread.h"
#include "support/http/LocalHttpServer.h"
#include "support/https/LocalHttpsServer.h"
#include "support/platform/MemoryDefaults.h"
#include "support/qt/SpinUntil.h"

namespace oskavel {
namespace {

using namespace std::chrono_literals;

// Offers 1.2 to a fixture that runs 1.0. It has a top-level note as well as notes per release,
// including one for the installed version, so the tests can tell which of them are shown.
const char* const newerManifest = R"({
  "version": "1.2", "url": "https://127.0.0.1/oskavel-1.2.zip", "signature": "c2ln",
  "notes": "Plain notes",
  "releases": [{"version": "1.0", "notes": ["Was ten"]}, {"version": "1.1", "notes": ["Eleven"]},
               {"version": "1.2", "notes": ["Twelve"]}]
})";

// Stands in for all that an UpdateCheck reaches outside itself. Alerts, opened addresses and
// install requests are recorded in vectors, and `answer` is the button the user would press, so no
// test opens or installs anything. The callbacks read `answer` and `canInstall` when they are
// called, so a test may change them between calls; `deadline` is copied in make and must be set
// before it.
class UpdateCheckTest : public ::testing::Test {
 protected:
  // With trustServer false the client gets no TLS configuration for the local server, whose
  // certificate then goes unaccepted. The callbacks point into the fixture, so the check must not
  // outlive it; tests hold it in a local variable, which is destroyed first.
  std::unique_ptr<UpdateCheck> make(const QUrl& manifestURL, bool trustServer = true) {
    UpdateCheckEnvironment env;
    env.canInstall = [this] { return canInstall; };
    env.network = &network;
    env.manifestURL = manifestURL;
    env.deadline = deadline;
    env.showProgress = [this]() -> std::unique_ptr<UpdateProgress> {
      return std::make_unique<Progress>(*this);
    };
    env.currentVersion = QStringLiteral("1.0");
    env.runAlert = [this](const Alert& alert) {
      alerts.push_back(alert);
      return answer;
    };
    env.openURL = [this](const QUrl& url) { opened.push_back(url); };
    env.install = [this](const QUrl& url, const QString& version, const QString& signature) {
      installs.push_back({url, version, signature});
    };
    if (trustServer) {
      env.tls = server.clientConfiguration();
    }
    auto check = std::make_unique<UpdateCheck>(env);
    check->onCheckFinished = [this] { ++finished; };
    check->onAvailableChanged = [this] { ++availableChanges; };
    return check;
  }

  QUrl feed() const { return QUrl(QString::fromStdString(server.url("/appcast.json"))); }

  // Runs one check to its end.
  bool run(UpdateCheck& check, bool userInitiated) {
    // `finished` adds up over all checks of a test, so the end of this one is a rise above the
    // value read before it starts. That also holds if the check ends before check() returns. The
    // result is false when the wait gives up.
    const int before = finished;
    check.check(userInitiated);
    return spinUntil([&] { return finished > before; });
  }

  // What the check shows while it runs, kept by the fixture.
  class Progress final : public UpdateProgress {
   public:
    explicit Progress(UpdateCheckTest& test) : test_(test) {
      // The check owns this object and the fixture merely borrows a pointer, which the destructor
      // clears. A null `shown` therefore means that the progress is gone, or was never shown.
      test_.shown = this;
      ++test_.progressShown;
    }
    ~Progress() override { test_.shown = nullptr; }
    void setStep(const QString& text) override { test_.steps.push_back(text); }
    void setReceived(qint64, qint64) override {}

   private:
    UpdateCheckTest& test_;
  };

  // Members are destroyed in reverse order, so the network thread goes before the server it talks
  // to.
  LocalHttpsServer server;
  NetworkThread network;
  std::chrono::milliseconds deadline = 30s;
  Progress* shown = nullptr;
  int progressShown = 0;
  std::vector<QString> steps;
  std::vector<Alert> alerts;
  // The second button is "Later" in both forms of the offer, so a test that doesn't choose an
  // answer declines.
  int answer = Alert::secondButton;
  bool canInstall = true;
  std::vector<QUrl> opened;
  struct Install {
    QUrl url;
    QString version;
    QString signature;
  };
  std::vector<Install> installs;
  int finished = 0;
  int availableChanges = 0;
};

TEST_F(UpdateCheckTest, SilentCheckRemembersANewerVersionAndShowsNothing) {
  server.serve("/appcast.json", {200, newerManifest, "application/json"});
  auto check = make(feed());
  ASSERT_TRUE(run(*check, false));
  EXPECT_TRUE(alerts.empty());
  ASSERT_TRUE(check->available());
  EXPECT_EQ(check->available()->version, QStringLiteral("1.2"));
  EXPECT_EQ(check->newerVersion(), QStringLiteral("1.2"));
  EXPECT_EQ(availableChanges, 1);

  // A later silent check that finds nothing newer keeps what was found.
  server.serve("/appcast.json", {200, R"({"version":"1.0","url":"https://127.0.0.1/x.zip"})"});
  ASSERT_TRUE(run(*check, false));
  EXPECT_EQ(check->newerVersion(), QStringLiteral("1.2"));
  EXPECT_TRUE(alerts.empty());
}

TEST_F(UpdateCheckTest, UserCheckOffersTheUpdateWithItsNotes) {
  server.serve("/appcast.json", {200, newerManifest, "application/json"});
  auto check = make(feed());
  answer = Alert::firstButton;
  ASSERT_TRUE(run(*check, true));
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].messageText, QStringLiteral("Update available: Oskavel 1.2"));
  EXPECT_EQ(alerts[0].informativeText,
            QStringLiteral("You have 1.0. Install the update and relaunch now?"));
  EXPECT_EQ(alerts[0].buttons,
            (QStringList{QStringLiteral("Install & Relaunch"), QStringLiteral("Later"),
                         QStringLiteral("Open Download Page")}));
  // The notes cover what the user would gain: 1.0 is installed, so "Was ten" is left out, and 1.1
  // and 1.2 each get a heading. The top-level "Plain notes" gives way to the releases.
  EXPECT_EQ(alerts[0].news, QStringLiteral("1.1\n•  Eleven\n\n1.2\n•  Twelve"));
  ASSERT_EQ(installs.size(), 1u);
  EXPECT_EQ(installs[0].url, QUrl(QStringLiteral("https://127.0.0.1/oskavel-1.2.zip")));
  EXPECT_EQ(installs[0].version, QStringLiteral("1.2"));
  EXPECT_EQ(installs[0].signature, QStringLiteral("c2ln"));

  // The menu's item offers what was found without asking the feed again.
  answer = Alert::thirdButton;
  const int requests = server.requests("/appcast.json");
  check->offerAvailable();
  EXPECT_EQ(server.requests("/appcast.json"), requests);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], QUrl(QStringLiteral("https://127.0.0.1/oskavel-1.2.zip")));
  // "Later" does neither, so both counts stay at the one left by the earlier answers.
  answer = Alert::secondButton;
  check->offerAvailable();
  EXPECT_EQ(installs.size(), 1u);
  EXPECT_EQ(opened.size(), 1u);
}

// A copy that cannot replace itself (a distribution's package, a copy that was never
// installed) says so in the offer and offers only the download page: nothing promises
// an install that would end in "Can't update here".
TEST_F(UpdateCheckTest, ACopyThatCannotUpdateItselfOffersTheDownloadPage) {
  server.serve("/appcast.json", {200, newerManifest, "application/json"});
  auto check = make(feed());
  canInstall = false;
  // The same answer that installs in the full offer opens the download page here, because the
  // buttons are different.
  answer = Alert::firstButton;
  ASSERT_TRUE(run(*check, true));
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].messageText, QStringLiteral("Update available: Oskavel 1.2"));
  EXPECT_EQ(alerts[0].informativeText,
            QStringLiteral("You have 1.0. ") + QString::fromUtf8(UpdateCheck::cannotInstallText));
  EXPECT_EQ(alerts[0].buttons,
            (QStringList{QStringLiteral("Open Download Page"), QStringLiteral("Later")}));
  // Escape has to decline, not press the first button, which would open a page.
  EXPECT_EQ(alerts[0].titles()[alerts[0].escapeIndex()], QStringLiteral("Later"));
  EXPECT_TRUE(installs.empty());
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], QUrl(QStringLiteral("https://127.0.0.1/oskavel-1.2.zip")));

  answer = Alert::secondButton;  // "Later"
  check->offerAvailable();
  EXPECT_EQ(opened.size(), 1u);
  EXPECT_TRUE(installs.empty());
}

TEST_F(UpdateCheckTest, UserCheckOnTheLatestVersionSaysSoWithItsNotes) {
  server.serve("/appcast.json", {200, newerManifest});
  auto check = make(feed());
  server.serve("/appcast.json", {200, R"({"version":"1.0","url":"https://127.0.0.1/x.zip",
                         "releases":[{"version":"1.0","notes":["Was ten","Still ten"]}]})"});
  ASSERT_TRUE(run(*check, true));
  // An older version in the feed counts as up to date, just like an equal one, so a downgrade is
  // not offered.
  server.serve("/appcast.json", {200, R"({"version":"0.9","url":"https://127.0.0.1/x.zip"})"});
  ASSERT_TRUE(run(*check, true));
  ASSERT_EQ(alerts.size(), 2u);
  for (const auto& alert : alerts) {
    EXPECT_EQ(alert.messageText, QStringLiteral("You're up to date"));
    EXPECT_EQ(alert.informativeText, QStringLiteral("Oskavel 1.0 is the latest version."));
  }
  // Notes for the installed version alone have no version heading, unlike those of an offer. The
  // second feed has no releases, so its news is empty.
  EXPECT_EQ(alerts[0].news, QStringLiteral("•  Was ten\n•  Still ten"));
  EXPECT_EQ(alerts[1].news, QString());
  EXPECT_FALSE(check->available());
}

TEST_F(UpdateCheckTest, AnArchiveOutsideHttpsIsRememberedButNeverOffered) {
  // Plain http to this computer is accepted for a feed, but an archive gets no such exception. The
  // answer set below is the first button, so an offer would also leave a trace in `installs` or
  // `opened`.
  server.serve("/appcast.json", {200, R"({"version":"2.0","url":"http://127.0.0.1/x.zip"})"});
  auto check = make(feed());
  answer = Alert::firstButton;
  ASSERT_TRUE(run(*check, true));
  EXPECT_EQ(check->newerVersion(), QStringLiteral("2.0"));
  EXPECT_TRUE(alerts.empty());
  EXPECT_TRUE(installs.empty());
}

TEST_F(UpdateCheckTest, FailuresTellTheUserOnlyWhenTheyAsked) {
  // Listening for a moment yields a port that nobody answers on once it is closed. The address is
  // built before close(), since a server that isn't listening reports port 0.
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  const QUrl down(QStringLiteral("https://127.0.0.1:%1/appcast.json").arg(closed.serverPort()));
  closed.close();
  const QString unreadable = QStringLiteral("The update information couldn't be read.");

  // There are two kinds of failure. A reply that arrives but holds no usable manifest gives
  // `unreadable`, whatever its status. A transfer that breaks gives its own error, compared
  // exactly where `text` is set; otherwise it must just be there and differ from `unreadable`, as
  // its wording comes from the network library.
  const struct {
    const char* name;
    LocalHttpsServer::Reply reply;
    QUrl url;
    bool trusted;
    bool transportError;  // the text is the transfer's error, not `unreadable`
    QString text = {};    // that error, when it is known
  } cases[] = {
      {"garbage", {200, "\x89PNG\r\n not a manifest"}, feed(), true, false},
      {"an error page", {500, "<html>Internal Server Error</html>"}, feed(), true, false},
      {"too large", {200, std::string(2 * 1024 * 1024, ' ')}, feed(), true, false},
      {"server down", {}, down, true, true},
      {"a byte every 50 ms",
       {200, newerManifest, "application/json", {}, 50ms},
       feed(),
       true,
       true,
       UpdateDownload::tookTooLong()},
  };
  // The slow reply has over 200 bytes, at 50 ms each more than 10 s. Data keeps arriving all that
  // time, so a limit on silence would not end it; a limit on the whole transfer does.
  deadline = 1s;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    alerts.clear();
    server.serve("/appcast.json", c.reply);
    auto check = make(c.url, c.trusted);
    // The silent check comes first on the same object and the same reply, so the single alert
    // counted below belongs to the check the user asked for.
    ASSERT_TRUE(run(*check, false));
    EXPECT_TRUE(alerts.empty());
    ASSERT_TRUE(run(*check, true));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].messageText, QStringLiteral("Couldn't check for updates"));
    if (!c.text.isEmpty()) {
      EXPECT_EQ(alerts[0].informativeText, c.text);
    } else if (c.transportError) {
      EXPECT_FALSE(alerts[0].informativeText.isEmpty());
      EXPECT_NE(alerts[0].informativeText, unreadable);
    } else {
      EXPECT_EQ(alerts[0].informativeText, unreadable);
    }
    EXPECT_FALSE(check->available());
  }
}

TEST_F(UpdateCheckTest, EveryRedirectKeepsTheFeedsRule) {
  // A feed on this computer over plain http, as tests and local mirrors run one.
  test::LocalHttpServer local([](const test::HttpRequest& request) {
    test::HttpReply moved = test::HttpReply::json(302, "");
    if (request.path == "/away.json") {
      // A private address, but not this computer, so plain http is refused there. The alert has to
      // give the refusal itself, not the error of a failed connection.
      moved.headers = {{"Location", "http://10.99.0.1/appcast.json"}};
      return moved;
    }
    if (request.path == "/here.json") {
      // A relative target resolves against the feed's own address and so stays on loopback. Its
      // path matches neither branch here and gets the manifest.
      moved.headers = {{"Location", "/appcast.json"}};
      return moved;
    }
    return test::HttpReply::json(200, newerManifest);
  });
  const QString base = QString::fromStdString(local.url());

  auto away = make(QUrl(base + QStringLiteral("away.json")));
  ASSERT_TRUE(run(*away, true));
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].messageText, QStringLiteral("Couldn't check for updates"));
  EXPECT_EQ(alerts[0].informativeText,
            UpdateDownload::refusedRedirect(QUrl(QStringLiteral("http://10.99.0.1/appcast.json"))));
  EXPECT_FALSE(away->available());

  // A hop that stays on this computer is followed.
  auto here = make(QUrl(base + QStringLiteral("here.json")));
  ASSERT_TRUE(run(*here, false));
  EXPECT_EQ(here->newerVersion(), QStringLiteral("1.2"));
}

TEST_F(UpdateCheckTest, ACheckTheUserWaitsForShowsItselfAndCanBeCancelled) {
  // At a byte every 50 ms the reply takes more than 10 s, so the check is still under way when it
  // is cancelled, and the 30 s deadline isn't what ends it.
  server.serve("/appcast.json", {200, newerManifest, "application/json", {}, 50ms});
  auto check = make(feed());
  // Called directly, because run would wait for the end. The progress must already be up when
  // check returns, before any event is handled.
  check->check(true);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(steps, std::vector<QString>{QStringLiteral("Checking for updates…")});
  // After this, `shown` is only compared with null: the cancelled check destroys the object behind
  // it.
  shown->onCancel();
  ASSERT_TRUE(spinUntil([&] { return finished > 0; }));
  EXPECT_EQ(shown, nullptr);
  EXPECT_TRUE(alerts.empty()) << "a cancelled check says nothing";
  EXPECT_FALSE(check->available());

  // Nothing waits for this check, so the test ends and destroys it while the slow reply may still
  // be coming in.
  check->check(false);
  EXPECT_EQ(progressShown, 1) << "a silent check shows nothing";
}

TEST_F(UpdateCheckTest, AServerWithoutATrustedCertificateIsNotBelieved) {
  server.serve("/appcast.json", {200, newerManifest});
  // The manifest served is a good one, so only the certificate can make this fail. The text must
  // differ from the one for unreadable content, which would mean that the reply had been taken in.
  auto check = make(feed(), false);
  ASSERT_TRUE(run(*check, true));
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].messageText, QStringLiteral("Couldn't check for updates"));
  EXPECT_NE(alerts[0].informativeText, QStringLiteral("The update information couldn't be read."));
  EXPECT_FALSE(check->available());
}

TEST_F(UpdateCheckTest, AnyHttpStatusWithAManifestCounts) {
  // The body decides, not the status: this 404 is believed, while the 500 among the failures above
  // is rejected for its HTML.
  server.serve("/appcast.json", {404, newerManifest});
  auto check = make(feed());
  ASSERT_TRUE(run(*check, false));
  EXPECT_EQ(check->newerVersion(), QStringLiteral("1.2"));
}

TEST_F(UpdateCheckTest, WithoutAFeedNothingIsChecked) {
  auto check = make(QUrl());
  EXPECT_FALSE(check->enabled());
  // Called directly, since onCheckFinished isn't called without a feed and run would wait in vain.
  // Even a check the user asks for stays silent.
  check->check(true);
  check->offerAvailable();
  // Nothing was sent anywhere, so nothing can answer later.
  EXPECT_EQ(finished, 0);
  EXPECT_TRUE(alerts.empty());
}

TEST(UpdateConfig, TheFeedIsHttpsOrLoopbackAndThePreferenceComesFirst) {
  const struct {
    const char* text;
    bool accepted;
  } cases[] = {
      {"https://updates.example.invalid/appcast.json", true},
      {"http://127.0.0.1:8080/appcast.json", true},
      {"http://localhost/appcast.json", true},
      {"http://[::1]/appcast.json", true},
      {"http://updates.example.invalid/appcast.json", false},
      {"http://10.0.0.1/appcast.json", false},
      {"ftp://127.0.0.1/appcast.json", false},
      {"file:///etc/passwd", false},
      {"not a url", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(UpdateConfig::acceptedManifestURL(QString::fromUtf8(c.text)).has_value(), c.accepted);
  }
  MemoryDefaults defaults;
  // This build has no feed of its own: without the preference the check is off.
  EXPECT_TRUE(UpdateConfig::manifestURL(&defaults).isEmpty());
  // The preference is held to the same rule as any feed: a refused address leaves the result
  // empty, which turns the check off.
  defaults.set("updateManifestURL", std::string("http://updates.example.invalid/a.json"));
  EXPECT_TRUE(UpdateConfig::manifestURL(&defaults).isEmpty());
  defaults.set("updateManifestURL", std::string("https://updates.example.invalid/a.json"));
  EXPECT_EQ(UpdateConfig::manifestURL(&defaults),
            QUrl(QStringLiteral("https://updates.example.invalid/a.json")));

  EXPECT_TRUE(UpdateConfig::isArchiveURL(QUrl(QStringLiteral("https://h/x.zip"))));
  EXPECT_FALSE(UpdateConfig::isArchiveURL(QUrl(QStringLiteral("http://127.0.0.1/x.zip"))));
}

}  // namespace
}  // namespace oskavel
