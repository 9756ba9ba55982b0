#include "app/update/UpdateInstaller.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QPointer>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "app/update/AppFolder.h"
#include "app/update/FolderSwap.h"
#include "app/update/UpdateConfig.h"
#include "app/update/UpdateSignature.h"

namespace oskavel {

namespace {

namespace fs = std::filesystem;

const QString cantUpdateTitle = QStringLiteral("Can't update here");
const QString cantUpdateText = QStringLiteral(
    "This copy of Oskavel can't replace itself. Download the new version and install it as "
    "you installed this one.");
const QString downloadFailed = QStringLiteral("Download failed");
const QString notDownloaded = QStringLiteral("The update could not be downloaded.");
const QString rejectedTitle = QStringLiteral("Update rejected");
const QString rejectedText =
    QStringLiteral("The download isn't a genuine Oskavel release, so it wasn't installed.");
const QString failedTitle = QStringLiteral("Update failed");
const QString noAppText =
    QStringLiteral("The downloaded file didn't contain Oskavel's application folder.");

// A private folder (0700) beside the installed one, so the swap is a rename.
std::optional<fs::path> makeStaging(const fs::path& installed, QString* error) {
  std::string pattern =
      (installed.parent_path() / (std::string(UpdateInstaller::stagingPrefix) + "XXXXXX")).string();
  if (!::mkdtemp(pattern.data())) {
    *error = QString::fromLocal8Bit(std::strerror(errno));
    return std::nullopt;
  }
  return fs::path(pattern);
}

void removeAll(const fs::path& path) {
  std::error_code ignored;
  fs::remove_all(path, ignored);
}

}  // namespace

UpdateInstaller::UpdateInstaller(UpdateInstallerEnvironment environment)
    : env_(std::move(environment)) {}

UpdateInstaller::~UpdateInstaller() = default;

bool UpdateInstaller::isInstallableVersion(const QString& version) {
  static const QRegularExpression pattern(
      QRegularExpression::anchoredPattern(QStringLiteral("[0-9]+(\\.[0-9]+)*")));
  return pattern.match(version).hasMatch();
}

std::optional<fs::path> UpdateInstaller::folder() const {
  if (env_.appFolder) {
    return AppFolder::isAppFolder(*env_.appFolder) ? env_.appFolder : std::nullopt;
  }
  return AppFolder::running();
}

bool UpdateInstaller::canInstallHere() const {
  const auto installed = folder();
  return installed && AppFolder::canReplace(*installed);
}

void UpdateInstaller::install(const QUrl& url, const QString& version, const QString& signature) {
  const auto installed = folder();
  if (!installed || !AppFolder::canReplace(*installed)) {
    fail(cantUpdateTitle, cantUpdateText);
    return;
  }
  // The version becomes part of what was signed; nothing else may ride on it.
  if (!isInstallableVersion(version)) {
    fail(rejectedTitle, rejectedText);
    return;
  }
  if (!UpdateConfig::isArchiveURL(url) || !env_.network) {
    fail(downloadFailed, notDownloaded);
    return;
  }
  UpdateDownload::get(
      *env_.network, url, env_.download,
      [self = QPointer<UpdateInstaller>(this), version, signature, key = env_.publicKey,
       folder = *installed, limits = env_.unpacking](UpdateDownload::Result result) {
        const Outcome outcome = place(result, version, signature, key, folder, limits);
        auto* app = QCoreApplication::instance();
        if (!app) {
          return;
        }
        QMetaObject::invokeMethod(
            app,
            [self, outcome] {
              if (self) {
                self->finish(outcome);
              }
            },
            Qt::QueuedConnection);
      });
}

UpdateInstaller::Outcome UpdateInstaller::place(const UpdateDownload::Result& download,
                                                const QString& version, const QString& signature,
                                                const QString& publicKey, const fs::path& folder,
                                                const UpdateArchive::Limits& limits) {
  if (!download.answered) {
    return {downloadFailed, download.error.isEmpty() ? notDownloaded : download.error, {}};
  }
  // Exactly these bytes are verified and then unpacked; none is read back from disk.
  const QByteArray& zip = download.body;
  if (!UpdateSignature::verify(version, zip, signature, publicKey)) {
    return {rejectedTitle, rejectedText, {}};
  }
  QString error;
  const auto staging = makeStaging(folder, &error);
  if (!staging) {
    return {failedTitle, error, {}};
  }
  if (!UpdateArchive::unpack(zip, *staging, limits).empty()) {
    removeAll(*staging);
    return {failedTitle, noAppText, {}};
  }
  const auto fresh = AppFolder::find(*staging);
  if (!fresh) {
    removeAll(*staging);
    return {failedTitle, noAppText, {}};
  }
  // The staging folder is private; the application folder is readable like the old.
  ::chmod(fresh->c_str(), 0755);
  const std::string swapError = FolderSwap::swap(*fresh, folder);
  if (!swapError.empty()) {
    removeAll(*staging);
    return {failedTitle, QString::fromStdString(swapError), {}};
  }
  // The old copy now sits in the staging folder.
  removeAll(*staging);
  return {{}, {}, folder / AppFolder::binaryName};
}

void UpdateInstaller::finish(const Outcome& outcome) {
  if (!outcome.title.isEmpty()) {
    fail(outcome.title, outcome.text);
    return;
  }
  if (env_.relaunch) {
    env_.relaunch(outcome.binary);
  }
  if (onFinished) {
    onFinished();
  }
}

void UpdateInstaller::fail(const QString& title, const QString& text) {
  if (env_.runAlert) {
    Alert alert;
    alert.style = Alert::Style::critical;
    alert.messageText = title;
    alert.informativeText = text;
    env_.runAlert(alert);
  }
  if (onFinished) {
    onFinished();
  }
}

}  // namespace oskavel
