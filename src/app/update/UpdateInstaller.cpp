/*
 * Takes an offered update from its download to the swapped folders. install() refuses what it can
 * before any traffic, then starts the transfer; where that ends, normally on the network thread,
 * place() judges the download and unpackAndSwap() does the file work. Both are static and work
 * from a copied Job, so they don't depend on the installer still being there. Their Outcome goes
 * back through onMain() to finish(), which clears the install's state before it reports or
 * relaunches. The stop flag is shared by both sides: the main thread sets it and the file work
 * reads it.
 */
#include "app/update/UpdateInstaller.h"

#include <sys/stat.h>

#include <QPointer>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "app/update/AppFolder.h"
#include "app/update/FolderSwap.h"
#include "app/update/LaunchCheck.h"
#include "app/update/UpdateConfig.h"
#include "app/update/UpdateLeftovers.h"
#include "app/update/UpdateSignature.h"
#include "app/update/Updater.h"
#include "platform/MainQueue.h"

namespace oskavel {

namespace {

namespace fs = std::filesystem;

const QString cantUpdateTitle = QStringLiteral("Can't update here");
const QString cantUpdateText = QStringLiteral(
    "This copy of Oskavel can't replace itself. Download the new version and install it as "
    "you installed this one.");
const QString downloadFailed = QStringLiteral("Download failed");
const QString notDownloaded = QStringLiteral("The update could not be downloaded.");
const QString tooLargeText = QStringLiteral("The download is larger than an update can be.");
const QString rejectedTitle = QStringLiteral("Update rejected");
const QString rejectedText =
    QStringLiteral("The download isn't a genuine Oskavel release, so it wasn't installed.");
const QString failedTitle = QStringLiteral("Update failed");
const QString noAppText =
    QStringLiteral("The downloaded file didn't contain Oskavel's application folder.");

// A private folder (0700) beside the installed one, so the swap is a rename.
std::optional<fs::path> makeStaging(const fs::path& installed, QString* error) {
  // The prefix is the one UpdateLeftovers searches for, so a folder left by an interrupted install
  // can be found again. mkdtemp writes the final name over the X's in this buffer, which is why it
  // is a writable string and is returned afterwards.
  std::string pattern =
      (installed.parent_path() / (std::string(UpdateLeftovers::stagingPrefix) + "XXXXXX")).string();
  if (!::mkdtemp(pattern.data())) {
    *error = QString::fromLocal8Bit(std::strerror(errno));
    return std::nullopt;
  }
  return fs::path(pattern);
}

// Errors are dropped, so a failed cleanup doesn't hide the problem that led to it.
void removeAll(const fs::path& path) {
  std::error_code ignored;
  fs::remove_all(path, ignored);
}

// On the main thread, unless the application is gone.
void onMain(std::function<void()> work) {
  qtMainQueue(WithoutApplication::drop)(std::move(work));
}

// The latest progress of a transfer, posted to the main thread at most once at a time
// however fast the bytes come.
struct ProgressMailbox {
  std::atomic<qint64> received{0};
  std::atomic<qint64> total{-1};
  std::atomic<bool> posted{false};
};

}  // namespace

UpdateInstaller::UpdateInstaller(UpdateInstallerEnvironment environment)
    : env_(std::move(environment)) {}

UpdateInstaller::~UpdateInstaller() {
  // The transfer can outlive this object, as its callbacks hold a QPointer and their own Job.
  // Cancelling ends a download under way; the flag makes file work already begun give up at its
  // next check.
  if (transfer_) {
    transfer_->cancel();
  }
  if (stop_) {
    *stop_ = true;
  }
}

bool UpdateInstaller::isInstallableVersion(const QString& version) {
  // The whole text must match: "2" and "2.0.1" pass, while "2.", ".5", "2..0" and "2.0-beta"
  // don't.
  static const QRegularExpression pattern(
      QRegularExpression::anchoredPattern(QStringLiteral("[0-9]+(\\.[0-9]+)*")));
  return pattern.match(version).hasMatch();
}

Alert UpdateInstaller::notStarted(const Relaunch::Failure& failure) {
  Alert alert;
  alert.messageText = failedTitle;
  // One arg() call fills all three places, so a percent sign inside the reason isn't taken for a
  // placeholder.
  alert.informativeText =
      QStringLiteral("Oskavel %1 couldn't be started (%2), so Oskavel %3 was put back.")
          .arg(QString::fromStdString(failure.version),
               QString::fromLocal8Bit(failure.reason.c_str()), Updater::currentVersion());
  return alert;
}

std::optional<fs::path> UpdateInstaller::folder() const {
  if (env_.appFolder) {
    // A given folder that isn't an application folder yields none; it doesn't fall back to the
    // running one.
    return AppFolder::isAppFolder(*env_.appFolder) ? env_.appFolder : std::nullopt;
  }
  return AppFolder::running();
}

bool UpdateInstaller::canInstallHere() const {
  const auto installed = folder();
  return installed && AppFolder::canReplace(*installed);
}

void UpdateInstaller::install(const QUrl& url, const QString& version, const QString& signature) {
  if (running_) {
    return;
  }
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
  // The refusals above come before this is set, so fail() alone ends them and a later install
  // isn't blocked.
  running_ = true;
  // Made before showProgress(), whose onCancel sets it. Each install has its own flag, and the
  // Job's share keeps it alive after finish() or the destructor lets go.
  stop_ = std::make_shared<std::atomic<bool>>(false);
  showProgress(version);

  UpdateDownload::Options options = env_.download;
  // Every hop of the archive's download keeps to https, as its first address does.
  options.allowedHop = [](const QUrl& next) { return UpdateConfig::isArchiveURL(next); };
  const Job job{version,    signature,      env_.publicKey,
                *installed, env_.unpacking, env_.launchCheckTimeout,
                stop_};
  // Callbacks on the network thread only pass this along; it is tested and used in work posted to
  // the main thread, where the installer lives.
  const QPointer<UpdateInstaller> self(this);
  auto mailbox = std::make_shared<ProgressMailbox>();
  transfer_ = UpdateDownload::get(
      *env_.network, url, options,
      [self, job](UpdateDownload::Result result) {
        if (result.answered && result.status >= 200 && result.status <= 299) {
          // Posted before place() begins, because the unpacking and the launch check hold this
          // thread until they are done.
          onMain([self, version = job.version] {
            if (self && self->progress_) {
              self->progress_->setStep(QStringLiteral("Installing Oskavel %1…").arg(version));
            }
          });
        }
        const Outcome outcome = place(result, job);
        onMain([self, outcome] {
          if (self) {
            self->finish(outcome);
          }
        });
      },
      [self, mailbox](qint64 received, qint64 total) {
        mailbox->received = received;
        mailbox->total = total;
        // If three reports come before the main thread gets to run, the first posts the work and
        // the other two only replace the numbers, so the third's are shown.
        if (!mailbox->posted.exchange(true)) {
          onMain([self, mailbox] {
            // Cleared before the numbers are read, so a report arriving from now on posts again.
            // Cleared afterwards, the last report could be stored but not shown.
            mailbox->posted = false;
            if (self) {
              self->received(mailbox->received, mailbox->total);
            }
          });
        }
      });
}

void UpdateInstaller::showProgress(const QString& version) {
  if (env_.showProgress) {
    progress_ = env_.showProgress();
  }
  if (!progress_) {
    return;
  }
  progress_->setStep(QStringLiteral("Downloading Oskavel %1…").arg(version));
  // Honoured until the new copy goes in place.
  progress_->onCancel = [this] {
    *stop_ = true;
    // Ending the transfer isn't enough once the download is over; from then on the flag set above
    // is what stops the install.
    if (transfer_) {
      transfer_->cancel();
    }
  };
}

void UpdateInstaller::received(qint64 bytes, qint64 total) {
  if (progress_) {
    progress_->setReceived(bytes, total);
  }
}

UpdateInstaller::Outcome UpdateInstaller::place(const UpdateDownload::Result& download,
                                                const Job& job) {
  // Tested first, since a cancelled download is also unanswered and would be reported as a
  // failure. The flag covers a cancel that came after the last byte.
  if (download.cancelled || *job.stop) {
    return {{}, {}, true, {}};
  }
  // An oversized download is unanswered as well and has no error text, so the next test would give
  // it the general message.
  if (download.tooLarge) {
    return {downloadFailed, tooLargeText, false, {}};
  }
  if (!download.answered) {
    return {downloadFailed, download.error.isEmpty() ? notDownloaded : download.error, false, {}};
  }
  // Any status is an answer, but only a success brings the archive.
  if (download.status < 200 || download.status > 299) {
    return {downloadFailed,
            QStringLiteral("The server answered with HTTP status %1 instead of the update.")
                .arg(download.status),
            false,
            {}};
  }
  // Exactly these bytes are verified and then unpacked; none is read back from disk.
  if (!UpdateSignature::verify(job.version, download.body, job.signature, job.publicKey)) {
    return {rejectedTitle, rejectedText, false, {}};
  }
  return unpackAndSwap(download.body, job);
}

UpdateInstaller::Outcome UpdateInstaller::unpackAndSwap(const QByteArray& zip, const Job& job) {
  QString error;
  const auto staging = makeStaging(job.folder, &error);
  if (!staging) {
    return {failedTitle, error, false, {}};
  }
  // Failures from here on go through this, so that the staging folder and what was unpacked in it
  // are removed too.
  auto failed = [&](const QString& text) {
    removeAll(*staging);
    return Outcome{failedTitle, text, false, {}};
  };
  if (const std::string problem = UpdateArchive::unpack(zip, *staging, job.limits);
      !problem.empty()) {
    return failed(QStringLiteral("The downloaded file couldn't be unpacked (%1).")
                      .arg(QString::fromStdString(problem)));
  }
  const auto fresh = AppFolder::find(*staging);
  if (!fresh) {
    return failed(noAppText);
  }
  // The staging folder is private; the application folder is readable like the old.
  ::chmod(fresh->c_str(), 0755);
  // Only a copy that starts and is the version offered replaces the one that works.
  if (QString problem =
          LaunchCheck::check(*fresh / AppFolder::binaryName, job.version, job.launchCheckTimeout);
      !problem.isEmpty()) {
    return failed(problem);
  }
  // The last point where a cancel counts: the launch check may have taken a while, and the flag
  // isn't read again after the swap.
  if (*job.stop) {
    removeAll(*staging);
    return {{}, {}, true, {}};
  }
  if (const std::string swapError = FolderSwap::swap(*fresh, job.folder); !swapError.empty()) {
    return failed(QString::fromStdString(swapError));
  }
  // The old copy now sits where the new one was unpacked: kept until the new one has
  // started, which removes it (UpdateLeftovers), or put back should it not start.
  return {{}, {}, false, Relaunch::Plan{job.folder, *fresh, job.version.toStdString(), {}}};
}

void UpdateInstaller::finish(const Outcome& outcome) {
  // All state is cleared before any callback runs, so the progress is gone when an alert opens and
  // onFinished may start another install.
  running_ = false;
  transfer_.reset();
  stop_.reset();
  progress_.reset();
  if (!outcome.title.isEmpty()) {
    fail(outcome.title, outcome.text);
    // fail() calls onFinished itself; going on would call it twice.
    return;
  }
  if (!outcome.cancelled && env_.relaunch) {
    env_.relaunch(outcome.plan);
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
