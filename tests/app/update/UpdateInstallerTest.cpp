// Installing an update from a local HTTPS server into a temporary install.
#include "app/update/UpdateInstaller.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QProcess>
#include <QTcpServer>
#include <random>

#include "app/update/AppFolder.h"
#include "app/update/UpdateCheck.h"
#include "app/update/UpdateDownload.h"
#include "app/update/UpdateLeftovers.h"
#include "app/update/Updater.h"
#include "platform/NetworkThread.h"
#include "support/common/ReadFile.h"
#include "support/common/TempDir.h"
#include "support/https/LocalHttpsServer.h"
#include "support/qt/SpinUntil.h"
#include "support/update/UpdateKit.h"

namespace oskavel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const QString rejected =
    QStringLiteral("The download isn't a genuine Oskavel release, so it wasn't installed.");
const QString noApp =
    QStringLiteral("The downloaded file didn't contain Oskavel's application folder.");
// Expected word for word for a plain http address. It is also the one text that an empty
// Case::text rules out, so a server that is down has to be reported with a more telling reason.
const QString notDownloaded = QStringLiteral("The update could not be downloaded.");
const QString failedTitle = QStringLiteral("Update failed");
const QString downloadFailed = QStringLiteral("Download failed");

// What the install showed of its progress, kept after the view has gone.
struct SeenProgress {
  std::vector<QString> steps;
  // Each pair is the bytes received so far and the total, in the order of the calls, so the last
  // pair shows how far the download came.
  std::vector<std::pair<qint64, qint64>> received;
  // True from the construction of a view to its destruction. After an install it must be false
  // again, whether the view was closed or never shown.
  bool open = false;
  // Usable only while a view exists. The view's destructor empties it, and calling an empty
  // std::function throws std::bad_function_call.
  std::function<void()> cancel;
};

// The view is handed over in a unique_ptr and is gone by the time a test looks, so it writes into
// a SeenProgress that the fixture owns and that outlives it. A new view adds to the steps and
// amounts already there; a test that runs several installs and reads them has to reset the record
// in between.
class FakeProgress final : public UpdateProgress {
 public:
  explicit FakeProgress(SeenProgress& seen) : seen_(seen) {
    seen_.open = true;
    // onCancel is looked up when the lambda runs, not when it is made, so a handler that is
    // assigned after construction is still found.
    seen_.cancel = [this] {
      if (onCancel) {
        onCancel();
      }
    };
  }
  ~FakeProgress() override {
    seen_.open = false;
    // The lambda holds this view's address, so it must not outlive the view.
    seen_.cancel = nullptr;
  }
  void setStep(const QString& text) override { seen_.steps.push_back(text); }
  void setReceived(qint64 received, qint64 total) override {
    seen_.received.emplace_back(received, total);
  }

 private:
  SeenProgress& seen_;
};

// Each test gets its own install of version 1.0, its own server and its own key. A test adjusts
// maxBytes or deadline, runs an install, and then reads the outcome from alerts, relaunched,
// progress and finished, which the installer's callbacks fill.
class UpdateInstallerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    installFakeApp(app(), "1.0");
    fs::create_directories(prefix.path() / "bin");
    // The link target is relative to bin and names a path, not a particular file. It therefore
    // leads to whatever program stands in lib/oskavel, also after the folder has been replaced.
    fs::create_symlink("../lib/oskavel/oskavel", prefix.path() / "bin" / "oskavel");
    // Taken last, so that the snapshot includes the link. A test that alters the install on
    // purpose has to take it again before it calls expectUnchanged().
    before = folderContents(prefix.path());
  }

  fs::path app() const { return prefix.path() / "lib" / "oskavel"; }

  // The limits are read from maxBytes and deadline during this call, so changing those fields has
  // no effect on the settings of an installer made earlier.
  std::unique_ptr<UpdateInstaller> make() {
    UpdateInstallerEnvironment env;
    env.network = &network;
    env.publicKey = key.publicKey();
    env.appFolder = app();
    // Answers at once with the first button, so no install waits for a person, and keeps the alert
    // so that tests can check both how many came and what they said.
    env.runAlert = [this](const Alert& alert) {
      alerts.push_back(alert);
      return Alert::firstButton;
    };
    env.showProgress = [this] { return std::make_unique<FakeProgress>(progress); };
    // Only records the plan. No program starts here, so the previous copy is still in place when
    // the test inspects the folders.
    env.relaunch = [this](const Relaunch::Plan& plan) { relaunched.push_back(plan); };
    env.download.tls = server.clientConfiguration();
    env.download.maxBytes = maxBytes;
    env.download.deadline = deadline;
    auto installer = std::make_unique<UpdateInstaller>(env);
    installer->onFinished = [this] { ++finished; };
    return installer;
  }

  // Runs one install to its end.
  bool install(const QString& url, const QString& version, const QString& signature) {
    // The installer lives only until this function returns, which is after the install has ended
    // or the wait has run out.
    auto installer = make();
    installer->install(QUrl(url), version, signature);
    // The count is not reset here. A second install in the same test has to set finished to 0
    // first, or this wait would succeed at once on the earlier result.
    return spinUntil([&] { return finished > 0; }, 20000);
  }

  // Calls without a path share one address, so in a loop each archive takes the place of the one
  // before it, and the request count of that address keeps growing.
  QString serve(const QByteArray& zip, const std::string& path = "/oskavel.zip") {
    server.serve(path, {200, zip.toStdString()});
    return QString::fromStdString(server.url(path));
  }

  // Nothing installed changed and nothing was left beside it.
  void expectUnchanged() {
    // The comparison covers the whole prefix, so a working folder left in lib would show up as
    // well as a change to the application itself. As relaunched is never cleared, this check fits
    // only before the first successful install of a test.
    EXPECT_EQ(folderContents(prefix.path()), before);
    EXPECT_TRUE(relaunched.empty());
  }

  // Counts the direct entries of lib without going into them: 1 means the application folder
  // alone, 2 means something stands beside it.
  size_t entriesInLib() const {
    return static_cast<size_t>(
        std::distance(fs::directory_iterator(prefix.path() / "lib"), fs::directory_iterator()));
  }

  // Members are destroyed in reverse order, so the network goes before the server it talks to, and
  // the temporary folder goes last.
  TempDir prefix;
  LocalHttpsServer server;
  NetworkThread network;
  SigningKey key;
  // 64 MiB, far above the small archives built here. Only the size cap case lowers it.
  qint64 maxBytes = 64 * 1024 * 1024;
  std::chrono::milliseconds deadline = 60s;
  std::vector<std::pair<std::string, std::string>> before;
  std::vector<Alert> alerts;
  std::vector<Relaunch::Plan> relaunched;
  SeenProgress progress;
  int finished = 0;
};

// Runs the whole path: the check reads the manifest, finds 2.0 newer than 1.0, the offer is
// accepted, and the archive's address, version and signature go on to the installer.
TEST_F(UpdateInstallerTest, AnOfferedUpdateReplacesTheInstallAndRelaunchesIt) {
  const QByteArray zip = releaseArchive("2.0").build();
  const QString url = serve(zip);
  const QString signature = key.signRelease(QStringLiteral("2.0"), zip);
  // The JSON is joined by hand, which works because neither the address nor the base64 signature
  // contains a quote or a backslash.
  server.serve("/appcast.json", {200, "{\"version\":\"2.0\",\"url\":\"" + url.toStdString() +
                                          "\",\"signature\":\"" + signature.toStdString() + "\"}"});

  // From the user's check, through the offer, to the relaunch.
  auto installer = make();
  UpdateCheckEnvironment env;
  env.network = &network;
  env.manifestURL = QUrl(QString::fromStdString(server.url("/appcast.json")));
  env.currentVersion = QStringLiteral("1.0");
  // The first button accepts the offer. These alerts are not recorded, so the later check that
  // alerts is empty speaks of the installer alone.
  env.runAlert = [](const Alert&) { return Alert::firstButton; };
  // The lambda uses the installer by reference. The check is declared later and is therefore
  // destroyed first, so it can't call an installer that is gone.
  env.install = [&](const QUrl& archive, const QString& version, const QString& sig) {
    installer->install(archive, version, sig);
  };
  env.tls = server.clientConfiguration();
  UpdateCheck check(env);
  check.check(true);
  ASSERT_TRUE(spinUntil([&] { return finished > 0; }, 20000));

  // The streamed part is evaluated only when the expectation fails, that is when an alert exists.
  // Otherwise front() would be called on an empty vector.
  EXPECT_TRUE(alerts.empty()) << alerts.front().messageText.toStdString() << ": "
                              << alerts.front().informativeText.toStdString();
  ASSERT_EQ(relaunched.size(), 1u);
  const Relaunch::Plan& plan = relaunched[0];
  EXPECT_EQ(plan.folder, app());
  EXPECT_EQ(plan.version, "2.0");
  EXPECT_EQ(readFile(app() / "VERSION"), "2.0\n");
  EXPECT_EQ(fs::canonical(prefix.path() / "bin" / "oskavel"), fs::canonical(app() / "oskavel"));
  // Other users must be able to read and enter the new folder, not just the one who ran the
  // update.
  EXPECT_EQ(fs::status(app()).permissions() & fs::perms::all, fs::perms(0755));
  // The old copy waits beside it, whole, until the new one has started.
  EXPECT_EQ(plan.previous.parent_path().parent_path(), prefix.path() / "lib");
  EXPECT_EQ(readFile(plan.previous / "VERSION"), "1.0\n");
  // One entry is the application folder. The other is the folder that holds the old copy, since
  // plan.previous lies two levels below lib.
  EXPECT_EQ(entriesInLib(), 2u);

  // The user saw the download come in, then the install, and the progress went.
  EXPECT_EQ(progress.steps, (std::vector<QString>{QStringLiteral("Downloading Oskavel 2.0…"),
                                                  QStringLiteral("Installing Oskavel 2.0…")}));
  ASSERT_FALSE(progress.received.empty());
  EXPECT_EQ(progress.received.back(), std::make_pair(qint64(zip.size()), qint64(zip.size())));
  EXPECT_FALSE(progress.open);

  // The relaunched binary is the new one; its start removes the old copy.
  const fs::path launched = prefix.path() / "launched";
  QProcess process;
  auto environment = QProcessEnvironment::systemEnvironment();
  // The started program writes to the file that this variable names, which is how the test learns
  // which version ran.
  environment.insert(QStringLiteral("OSKAVEL_TEST_LAUNCHED"), QString::fromStdString(launched));
  process.setProcessEnvironment(environment);
  process.start(QString::fromStdString((plan.folder / "oskavel").string()), {});
  ASSERT_TRUE(process.waitForFinished(10000));
  EXPECT_EQ(readFile(launched), "2.0 \n");
  // The result is the number of old copies removed. Here it is 1, which takes lib from two entries
  // back to one.
  EXPECT_EQ(UpdateLeftovers::removeBeside(app()), 1);
  EXPECT_EQ(entriesInLib(), 1u);
}

// The cases run one after another on the same install. This works because each must leave it
// untouched, so every case starts again from 1.0.
TEST_F(UpdateInstallerTest, EveryFailureSaysWhatWentWrongAndChangesNothing) {
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  // The port has to be read before close(), because serverPort() gives 0 once the server no longer
  // listens. Afterwards nothing answers on that port and a connection is refused.
  const QString down = QStringLiteral("https://127.0.0.1:%1/oskavel.zip").arg(closed.serverPort());
  closed.close();

  const QByteArray genuine = releaseArchive("2.0").build();
  QByteArray flipped = genuine;
  // XOR with 0x40 flips a single bit, so the byte is sure to change while the length of the
  // archive stays the same.
  flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x40);
  const QByteArray climbing = releaseArchive("2.0").file("../../escaped", "x").build();
  const QByteArray noFolder = ZipBuilder().file("README", "no application here").build();
  const QByteArray garbage = "\x89PNG this is not an archive";
  const QByteArray notExecutable = releaseArchive("2.0", "oskavel", 0644).build();
  const QByteArray otherVersion = releaseArchive("2.0", "oskavel", 0755, "Oskavel 1.9").build();
  // The fixed seed gives the same bytes on every run. Random bytes hardly compress, which keeps
  // the archive large.
  std::mt19937 random(7);
  std::string noise(300000, '\0');
  for (auto& byte : noise) {
    byte = static_cast<char>(random());
  }
  const QByteArray large = releaseArchive("2.0").file("oskavel/big", noise).build();
  // Guards the size cap case: with a cap of 100000 bytes, an archive that compressed to less than
  // that would be downloaded in full and the case would test something else.
  ASSERT_GT(large.size(), 200000);
  const QString v2 = QStringLiteral("2.0");
  // Nothing is served under this path, so the server answers with 404.
  const QString missing = QString::fromStdString(server.url("/missing.zip"));

  struct Case {
    const char* name;
    QByteArray served;
    QString url;  // empty: the served archive
    QString version;
    QString signature;
    qint64 maxBytes;
    QString title;
    QString text;  // empty: any text but the others; ending in "…": the text's start
  };
  // The title tells which stage stopped the install. "Update rejected" means the version or
  // signature was refused, and "Update failed" means the signature held but the contents did not.
  // A case aimed at the contents must therefore be signed over its own faulty archive: garbage
  // with the genuine archive's signature is rejected, while signed garbage gets as far as
  // unpacking.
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
       failedTitle,
       QStringLiteral("The downloaded file couldn't be unpacked (an entry that climbs out: "
                      "../../escaped).")},
      {"no application folder inside",
       noFolder,
       {},
       v2,
       key.signRelease(v2, noFolder),
       maxBytes,
       failedTitle,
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
       failedTitle,
       QStringLiteral("The downloaded file couldn't be unpacked (not a zip archive…")},
      {"a program without its executable mode",
       notExecutable,
       {},
       v2,
       key.signRelease(v2, notExecutable),
       maxBytes,
       failedTitle,
       QStringLiteral("The new version can't be started (its program is not marked as "
                      "executable), so it wasn't installed.")},
      {"a program that is another version",
       otherVersion,
       {},
       v2,
       key.signRelease(v2, otherVersion),
       maxBytes,
       failedTitle,
       QStringLiteral("The new version says it is “Oskavel 1.9”, not Oskavel 2.0, so it wasn't "
                      "installed.")},
      {"an archive past the size cap",
       large,
       {},
       v2,
       key.signRelease(v2, large),
       100000,
       downloadFailed,
       QStringLiteral("The download is larger than an update can be.")},
      {"no archive at that address",
       {},
       missing,
       v2,
       key.signRelease(v2, genuine),
       maxBytes,
       downloadFailed,
       QStringLiteral("The server answered with HTTP status 404 instead of the update.")},
      {"plain http", genuine, QStringLiteral("http://127.0.0.1:%1/oskavel.zip").arg(server.port()),
       v2, key.signRelease(v2, genuine), maxBytes, downloadFailed, notDownloaded},
      {"server down",
       genuine,
       down,
       v2,
       key.signRelease(v2, genuine),
       maxBytes,
       downloadFailed,
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    alerts.clear();
    finished = 0;
    maxBytes = c.maxBytes;
    // Earlier cases have already requested this path, so only the difference tells whether this
    // case did.
    const int requestsBefore = server.requests("/oskavel.zip");
    const QString url = c.url.isEmpty() ? serve(c.served) : c.url;
    ASSERT_TRUE(install(url, c.version, c.signature));
    // An ASSERT, because the lines below index the first alert. Exactly one is expected: a failure
    // is neither silent nor reported twice.
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].messageText, c.title);
    const QString& text = alerts[0].informativeText;
    if (c.text.isEmpty()) {
      EXPECT_FALSE(text.isEmpty());
      EXPECT_NE(text, notDownloaded);
    } else if (c.text.endsWith(QStringLiteral("…"))) {
      // The "…" is a single UTF-16 unit, so chopped(1) removes exactly that mark and leaves the
      // start to compare.
      EXPECT_TRUE(text.startsWith(c.text.chopped(1))) << text.toStdString();
    } else {
      EXPECT_EQ(text, c.text);
    }
    expectUnchanged();
    EXPECT_FALSE(progress.open);
    // The snapshot covers the prefix only, so a file that landed one level above it has to be
    // looked for separately.
    EXPECT_FALSE(fs::exists(prefix.path().parent_path() / "escaped"));
    // Such a version or address must be refused before any request goes out. For the version case
    // the archive is being served, so a request would have been answered and counted.
    if (c.version.contains(QLatin1Char('/')) || c.url.startsWith(QLatin1String("http:"))) {
      EXPECT_EQ(server.requests("/oskavel.zip"), requestsBefore) << "nothing is downloaded";
    }
  }
}

TEST_F(UpdateInstallerTest, EveryRedirectOfTheArchiveKeepsToHttps) {
  const QByteArray zip = releaseArchive("2.0").build();
  const QString signature = key.signRelease(QStringLiteral("2.0"), zip);
  serve(zip);
  const std::string plain = "http://127.0.0.1:" + std::to_string(server.port()) + "/oskavel.zip";
  // The last value is the address the redirect leads to. It has the same host, port and path as
  // the real archive, so only the scheme differs.
  server.serve("/to-plain.zip", {302, "", "text/plain", plain});
  ASSERT_TRUE(install(QString::fromStdString(server.url("/to-plain.zip")), QStringLiteral("2.0"),
                      signature));
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].messageText, downloadFailed);
  EXPECT_EQ(alerts[0].informativeText,
            UpdateDownload::refusedRedirect(QUrl(QString::fromStdString(plain))));
  expectUnchanged();

  // A hop that keeps to https is followed.
  alerts.clear();
  // Without this reset the wait inside install() would end at once, as finished is still 1 from
  // the refused redirect.
  finished = 0;
  server.serve("/moved.zip", {301, "", "text/plain", server.url("/oskavel.zip")});
  ASSERT_TRUE(
      install(QString::fromStdString(server.url("/moved.zip")), QStringLiteral("2.0"), signature));
  EXPECT_TRUE(alerts.empty());
  // One plan in total, so the refused install before it added none.
  EXPECT_EQ(relaunched.size(), 1u);
  EXPECT_EQ(readFile(app() / "VERSION"), "2.0\n");
}

TEST_F(UpdateInstallerTest, ASlowDownloadStopsAtItsDeadlineAndACancelStopsItAtOnce) {
  const QByteArray zip = releaseArchive("2.0").build();
  const QString signature = key.signRelease(QStringLiteral("2.0"), zip);
  // A byte every 50 ms: never silent for long, but the whole archive would take minutes.
  server.serve("/slow.zip", {200, zip.toStdString(), "application/zip", {}, 50ms});
  const QString slow = QString::fromStdString(server.url("/slow.zip"));

  // At one byte every 50 ms, 1500 ms lets through about 30 bytes, so the deadline passes long
  // before the archive is complete.
  deadline = 1500ms;
  ASSERT_TRUE(install(slow, QStringLiteral("2.0"), signature));
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].messageText, downloadFailed);
  EXPECT_EQ(alerts[0].informativeText, UpdateDownload::tookTooLong());
  expectUnchanged();

  // The user gives up once bytes are coming in: nothing is said, nothing changes.
  alerts.clear();
  finished = 0;
  // Drops the amounts of the first install. Otherwise the wait for the first bytes below would
  // succeed before the second download has begun.
  progress = {};
  // Long enough that the cancel, not the deadline, is what ends this download.
  deadline = 60s;
  // The install() helper waits for the end, so the installer is made here and kept alive while the
  // test cancels it midway.
  auto installer = make();
  installer->install(QUrl(slow), QStringLiteral("2.0"), signature);
  ASSERT_TRUE(spinUntil([&] { return !progress.received.empty(); }, 20000));
  EXPECT_EQ(progress.received.back().second, zip.size());
  EXPECT_LT(progress.received.back().first, zip.size());
  // The download is known to be unfinished here, so the view is still open and the cancel function
  // is set.
  progress.cancel();
  ASSERT_TRUE(spinUntil([&] { return finished > 0; }, 20000));
  EXPECT_TRUE(alerts.empty());
  EXPECT_FALSE(progress.open);
  expectUnchanged();
}

TEST_F(UpdateInstallerTest, AnotherLayoutCannotUpdateItself) {
  // Without the marker the folder no longer counts as one that can update itself, although the
  // program in it is unchanged.
  fs::remove(app() / AppFolder::markerName);
  before = folderContents(prefix.path());
  const QByteArray zip = releaseArchive("2.0").build();
  const QString url = serve(zip);
  // The refusal is tested twice: as an answer beforehand, and in install() itself, which must
  // alert and finish without a single request to the server.
  EXPECT_FALSE(make()->canInstallHere());
  ASSERT_TRUE(install(url, QStringLiteral("2.0"), key.signRelease(QStringLiteral("2.0"), zip)));
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].messageText, QStringLiteral("Can't update here"));
  EXPECT_EQ(server.requests("/oskavel.zip"), 0);
  expectUnchanged();
}

TEST_F(UpdateInstallerTest, AReadOnlyInstallCannotUpdateItself) {
  // Permission bits don't hold back root, so the folder would still be writable and the test would
  // fail.
  if (::getuid() == 0) {
    GTEST_SKIP() << "root writes to read-only folders; AppFolderTest checks this as another user";
  }
  // Write permission is taken from lib, not from the application folder. Putting another folder in
  // its place changes the entries of lib, and that needs write permission there.
  fs::permissions(prefix.path() / "lib", fs::perms(0555));
  const QByteArray zip = releaseArchive("2.0").build();
  const QString url = serve(zip);
  EXPECT_FALSE(make()->canInstallHere());
  ASSERT_TRUE(install(url, QStringLiteral("2.0"), key.signRelease(QStringLiteral("2.0"), zip)));
  // Restored before the next ASSERT, which can leave the test early. Entries of a read-only folder
  // can't be deleted when the temporary folder is cleaned up.
  fs::permissions(prefix.path() / "lib", fs::perms(0755));
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].messageText, QStringLiteral("Can't update here"));
  expectUnchanged();
}

TEST(UpdateVersionText, OnlyDigitsAndSingleDotsMayBeInstalled) {
  for (const char* good : {"1", "1.2", "10.20.30"}) {
    EXPECT_TRUE(UpdateInstaller::isInstallableVersion(QString::fromLatin1(good))) << good;
  }
  // A pattern that ends in $ would accept "1.2\n", because $ also matches before a final line
  // feed.
  for (const char* bad : {"", "1.", ".1", "1..2", "../1", "1.2/..", "1.2-beta", " 1.2", "1.2\n"}) {
    EXPECT_FALSE(UpdateInstaller::isInstallableVersion(QString::fromLatin1(bad))) << bad;
  }
}

TEST(UpdateInstallerText, ACopyPutBackSaysWhichVersionDidNotStartAndWhy) {
  const Alert alert = UpdateInstaller::notStarted({"2.0", "Permission denied"});
  EXPECT_EQ(alert.messageText, QStringLiteral("Update failed"));
  EXPECT_EQ(alert.informativeText,
            QStringLiteral("Oskavel 2.0 couldn't be started (Permission denied), so Oskavel ") +
                Updater::currentVersion() + QStringLiteral(" was put back."));
}

}  // namespace
}  // namespace oskavel
