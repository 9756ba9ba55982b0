// Installing an update from a local HTTPS server into a temporary install.
#include "app/update/UpdateInstaller.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QProcess>
#include <QTcpServer>
#include <random>

#include "app/update/AppFolder.h"
#include "app/update/Relaunch.h"
#include "app/update/UpdateCheck.h"
#include "platform/NetworkThread.h"
#include "support/common/ReadFile.h"
#include "support/common/ScopedEnv.h"
#include "support/common/TempDir.h"
#include "support/https/LocalHttpsServer.h"
#include "support/qt/SpinUntil.h"
#include "support/update/UpdateKit.h"

namespace oskavel {
namespace {

namespace fs = std::filesystem;

const QString rejected =
    QStringLiteral("The download isn't a genuine Oskavel release, so it wasn't installed.");
const QString noApp =
    QStringLiteral("The downloaded file didn't contain Oskavel's application folder.");
const QString notDownloaded = QStringLiteral("The update could not be downloaded.");

class UpdateInstallerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    installFakeApp(app(), "1.0");
    fs::create_directories(prefix.path() / "bin");
    fs::create_symlink("../lib/oskavel/oskavel", prefix.path() / "bin" / "oskavel");
    before = folderContents(prefix.path());
  }

  fs::path app() const { return prefix.path() / "lib" / "oskavel"; }

  std::unique_ptr<UpdateInstaller> make() {
    UpdateInstallerEnvironment env;
    env.network = &network;
    env.publicKey = key.publicKey();
    env.appFolder = app();
    env.runAlert = [this](const Alert& alert) {
      alerts.push_back(alert);
      return Alert::firstButton;
    };
    env.relaunch = [this](const fs::path& binary) { relaunched.push_back(binary); };
    env.download.tls = server.clientConfiguration();
    env.download.maxBytes = maxBytes;
    auto installer = std::make_unique<UpdateInstaller>(env);
    installer->onFinished = [this] { ++finished; };
    return installer;
  }

  // Runs one install to its end.
  bool install(const QString& url, const QString& version, const QString& signature) {
    auto installer = make();
    installer->install(QUrl(url), version, signature);
    return spinUntil([&] { return finished > 0; }, 20000);
  }

  QString serve(const QByteArray& zip) {
    server.serve("/oskavel.zip", {200, zip.toStdString()});
    return QString::fromStdString(server.url("/oskavel.zip"));
  }

  // Nothing installed changed and nothing was left beside it.
  void expectUnchanged() {
    EXPECT_EQ(folderContents(prefix.path()), before);
    EXPECT_TRUE(relaunched.empty());
  }

  TempDir prefix;
  LocalHttpsServer server;
  NetworkThread network;
  SigningKey key;
  qint64 maxBytes = 64 * 1024 * 1024;
  std::vector<std::pair<std::string, std::string>> before;
  std::vector<Alert> alerts;
  std::vector<fs::path> relaunched;
  int finished = 0;
};

TEST_F(UpdateInstallerTest, AnOfferedUpdateReplacesTheInstallAndRelaunchesIt) {
  const QByteArray zip = releaseArchive("2.0").build();
  const QString url = serve(zip);
  const QString signature = key.signRelease(QStringLiteral("2.0"), zip);
  server.serve("/appcast.json", {200, "{\"version\":\"2.0\",\"url\":\"" + url.toStdString() +
                                          "\",\"signature\":\"" + signature.toStdString() + "\"}"});

  // From the user's check, through the offer, to the relaunch.
  auto installer = make();
  UpdateCheckEnvironment env;
  env.network = &network;
  env.manifestURL = QUrl(QString::fromStdString(server.url("/appcast.json")));
  env.currentVersion = QStringLiteral("1.0");
  env.runAlert = [](const Alert&) { return Alert::firstButton; };
  env.install = [&](const QUrl& archive, const QString& version, const QString& sig) {
    installer->install(archive, version, sig);
  };
  env.tls = server.clientConfiguration();
  UpdateCheck check(env);
  check.check(true);
  ASSERT_TRUE(spinUntil([&] { return finished > 0; }, 20000));

  EXPECT_TRUE(alerts.empty()) << alerts.front().messageText.toStdString() << ": "
                              << alerts.front().informativeText.toStdString();
  ASSERT_EQ(relaunched.size(), 1u);
  EXPECT_EQ(relaunched[0], app() / "oskavel");
  EXPECT_EQ(readFile(app() / "VERSION"), "2.0\n");
  // Only the new copy is left, reached through the link on the PATH as before.
  EXPECT_EQ(std::distance(fs::directory_iterator(prefix.path() / "lib"), fs::directory_iterator()),
            1);
  EXPECT_EQ(fs::canonical(prefix.path() / "bin" / "oskavel"), fs::canonical(app() / "oskavel"));
  EXPECT_EQ(fs::status(app()).permissions() & fs::perms::all, fs::perms(0755));

  // The relaunched binary is the new one.
  const fs::path launched = prefix.path() / "launched";
  QProcess process;
  auto environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("OSKAVEL_TEST_LAUNCHED"), QString::fromStdString(launched));
  process.setProcessEnvironment(environment);
  process.start(QString::fromStdString(relaunched[0].string()), {});
  ASSERT_TRUE(process.waitForFinished(10000));
  EXPECT_EQ(readFile(launched), "2.0 \n");
}

TEST_F(UpdateInstallerTest, EveryFailureSaysSoAndChangesNothing) {
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  const QString down = QStringLiteral("https://127.0.0.1:%1/oskavel.zip").arg(closed.serverPort());
  closed.close();

  const QByteArray genuine = releaseArchive("2.0").build();
  QByteArray flipped = genuine;
  flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x40);
  const QByteArray climbing = releaseArchive("2.0").file("../../escaped", "x").build();
  const QByteArray noFolder = ZipBuilder().file("README", "no application here").build();
  const QByteArray garbage = "\x89PNG this is not an archive";
  std::mt19937 random(7);
  std::string noise(300000, '\0');
  for (auto& byte : noise) {
    byte = static_cast<char>(random());
  }
  const QByteArray large = releaseArchive("2.0").file("oskavel/big", noise).build();
  ASSERT_GT(large.size(), 200000);
  const QString v2 = QStringLiteral("2.0");

  struct Case {
    const char* name;
    QByteArray served;
    QString url;  // empty: the served archive
    QString version;
    QString signature;
    qint64 maxBytes;
    QString title;
    QString text;  // empty: any text but the others
  };
  const Case cases[] = {
      {"one byte changed",
       flipped,
       {},
       v2,
       key.signRelease(v2, genuine),
       maxBytes,
       QStringLiteral("Update rejected"),
       rejected},
      {"signed for another version",
       genuine,
       {},
       v2,
       key.signRelease(QStringLiteral("2.1"), genuine),
       maxBytes,
       QStringLiteral("Update rejected"),
       rejected},
      {"no signature",
       genuine,
       {},
       v2,
       QString(),
       maxBytes,
       QStringLiteral("Update rejected"),
       rejected},
      {"a version that climbs out",
       genuine,
       {},
       QStringLiteral("../../2.0"),
       key.signRelease(QStringLiteral("../../2.0"), genuine),
       maxBytes,
       QStringLiteral("Update rejected"),
       rejected},
      {"a zip entry that climbs out",
       climbing,
       {},
       v2,
       key.signRelease(v2, climbing),
       maxBytes,
       QStringLiteral("Update failed"),
       noApp},
      {"no application folder inside",
       noFolder,
       {},
       v2,
       key.signRelease(v2, noFolder),
       maxBytes,
       QStringLiteral("Update failed"),
       noApp},
      {"garbage",
       garbage,
       {},
       v2,
       key.signRelease(v2, genuine),
       maxBytes,
       QStringLiteral("Update rejected"),
       rejected},
      {"signed garbage",
       garbage,
       {},
       v2,
       key.signRelease(v2, garbage),
       maxBytes,
       QStringLiteral("Update failed"),
       noApp},
      {"an archive past the size cap",
       large,
       {},
       v2,
       key.signRelease(v2, large),
       100000,
       QStringLiteral("Download failed"),
       notDownloaded},
      {"plain http", genuine, QStringLiteral("http://127.0.0.1:%1/oskavel.zip").arg(server.port()),
       v2, key.signRelease(v2, genuine), maxBytes, QStringLiteral("Download failed"),
       notDownloaded},
      {"server down",
       genuine,
       down,
       v2,
       key.signRelease(v2, genuine),
       maxBytes,
       QStringLiteral("Download failed"),
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    alerts.clear();
    finished = 0;
    maxBytes = c.maxBytes;
    const int requestsBefore = server.requests("/oskavel.zip");
    const QString url = c.url.isEmpty() ? serve(c.served) : c.url;
    ASSERT_TRUE(install(url, c.version, c.signature));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].messageText, c.title);
    if (c.text.isEmpty()) {
      EXPECT_FALSE(alerts[0].informativeText.isEmpty());
      EXPECT_NE(alerts[0].informativeText, notDownloaded);
    } else {
      EXPECT_EQ(alerts[0].informativeText, c.text);
    }
    expectUnchanged();
    EXPECT_FALSE(fs::exists(prefix.path().parent_path() / "escaped"));
    if (c.version.contains(QLatin1Char('/')) || c.url.startsWith(QLatin1String("http:"))) {
      EXPECT_EQ(server.requests("/oskavel.zip"), requestsBefore) << "nothing is downloaded";
    }
  }
}

TEST_F(UpdateInstallerTest, AnotherLayoutCannotUpdateItself) {
  fs::remove(app() / AppFolder::markerName);
  before = folderContents(prefix.path());
  const QByteArray zip = releaseArchive("2.0").build();
  const QString url = serve(zip);
  EXPECT_FALSE(make()->canInstallHere());
  ASSERT_TRUE(install(url, QStringLiteral("2.0"), key.signRelease(QStringLiteral("2.0"), zip)));
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].messageText, QStringLiteral("Can't update here"));
  EXPECT_EQ(server.requests("/oskavel.zip"), 0);
  expectUnchanged();
}

TEST_F(UpdateInstallerTest, AReadOnlyInstallCannotUpdateItself) {
  if (::getuid() == 0) {
    GTEST_SKIP() << "root writes to read-only folders; AppFolderTest checks this as another user";
  }
  fs::permissions(prefix.path() / "lib", fs::perms(0555));
  const QByteArray zip = releaseArchive("2.0").build();
  const QString url = serve(zip);
  EXPECT_FALSE(make()->canInstallHere());
  ASSERT_TRUE(install(url, QStringLiteral("2.0"), key.signRelease(QStringLiteral("2.0"), zip)));
  fs::permissions(prefix.path() / "lib", fs::perms(0755));
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].messageText, QStringLiteral("Can't update here"));
  expectUnchanged();
}

TEST(UpdateVersionText, OnlyDigitsAndSingleDotsMayBeInstalled) {
  for (const char* good : {"1", "1.2", "10.20.30"}) {
    EXPECT_TRUE(UpdateInstaller::isInstallableVersion(QString::fromLatin1(good))) << good;
  }
  for (const char* bad : {"", "1.", ".1", "1..2", "../1", "1.2/..", "1.2-beta", " 1.2", "1.2\n"}) {
    EXPECT_FALSE(UpdateInstaller::isInstallableVersion(QString::fromLatin1(bad))) << bad;
  }
}

TEST(Relaunch, ReplacesTheProcessWithTheRequestedBinary) {
  TempDir dir;
  installFakeApp(dir.path() / "oskavel", "3.0");
  const fs::path launched = dir.path() / "launched";
  ScopedEnv marker("OSKAVEL_TEST_LAUNCHED", launched.string());
  const pid_t child = ::fork();
  if (child == 0) {
    Relaunch::execIfRequested();  // nothing asked for: returns
    Relaunch::request(dir.path() / "oskavel" / "oskavel");
    Relaunch::execIfRequested();
    ::_exit(3);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(readFile(launched), "3.0 \n");
}

}  // namespace
}  // namespace oskavel
