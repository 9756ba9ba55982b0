#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "app/update/Relaunch.h"
#include "app/update/UpdateArchive.h"
#include "app/update/UpdateDownload.h"
#include "app/update/UpdateProgress.h"
#include "ui/Alert.h"

namespace oskavel {

class NetworkThread;

// What the installer works with; main() gives the real ones, tests their own.
struct UpdateInstallerEnvironment {
  NetworkThread* network = nullptr;
  // The update-signing public key (UpdateConfig::publicKey()); an empty one refuses
  // every archive.
  QString publicKey;
  // The installed application folder; none: the running binary's (AppFolder::running).
  std::optional<std::filesystem::path> appFolder;
  std::function<int(const Alert&)> runAlert;
  // Shows the install's progress with a Cancel while it runs (UpdateProgressDialog);
  // none shows nothing.
  std::function<std::unique_ptr<UpdateProgress>()> showProgress;
  // After the new copy is in place, on the main thread: how to start it in place of
  // this process (main() adds the command line, stores "relaunchAfterUpdate", quits
  // and starts it).
  std::function<void(const Relaunch::Plan& plan)> relaunch;
  UpdateDownload::Options download;
  UpdateArchive::Limits unpacking;
  // How long the new copy may take to answer --version before it is put in place.
  std::chrono::milliseconds launchCheckTimeout{30000};
};

// Installs an offered update: downloads the archive into memory, proves with its
// Ed25519 signature that it is a genuine release of exactly that version, unpacks
// those same bytes into a private folder beside the installed one, checks that the
// new copy starts and is that version, puts it in the installed one's place (the old
// copy stays whole until then and is kept until the new one has started) and
// relaunches. Every failure leaves the installed application as it was and says
// what went wrong. Starts on the main thread; the transfer and the file work run on
// the network thread, the alerts and the relaunch on the main thread.
class UpdateInstaller : public QObject {
 public:
  explicit UpdateInstaller(UpdateInstallerEnvironment environment);
  ~UpdateInstaller() override;

  // Whether this copy of the application can update itself: it runs from a marked
  // application folder that it may replace.
  bool canInstallHere() const;

  // Returns at once; the outcome is an alert, the relaunch, or nothing when the user
  // cancels. While one install runs, another request is ignored.
  void install(const QUrl& url, const QString& version, const QString& signature);

  // Version texts that may be installed: digits separated by single dots.
  static bool isInstallableVersion(const QString& version);

  // What the copy put back says at its start when the update's copy did not start.
  static Alert notStarted(const Relaunch::Failure& failure);

  // After each install has ended in an alert, the relaunch or a cancel, on the main
  // thread.
  std::function<void()> onFinished;

 private:
  struct Outcome {
    QString title;  // empty: the new copy is in place, or the user cancelled
    QString text;
    bool cancelled = false;
    Relaunch::Plan plan;
  };
  // What the file work needs, copied to the network thread.
  struct Job {
    QString version;
    QString signature;
    QString publicKey;
    std::filesystem::path folder;
    UpdateArchive::Limits limits;
    std::chrono::milliseconds launchCheckTimeout;
    std::shared_ptr<std::atomic<bool>> stop;
  };

  std::optional<std::filesystem::path> folder() const;
  static Outcome place(const UpdateDownload::Result& download, const Job& job);
  static Outcome unpackAndSwap(const QByteArray& zip, const Job& job);
  void showProgress(const QString& version);
  void received(qint64 bytes, qint64 total);
  void finish(const Outcome& outcome);
  void fail(const QString& title, const QString& text);

  UpdateInstallerEnvironment env_;
  // While an install runs.
  std::unique_ptr<UpdateProgress> progress_;
  std::shared_ptr<UpdateDownload::Transfer> transfer_;
  std::shared_ptr<std::atomic<bool>> stop_;
  bool running_ = false;
};

}  // namespace oskavel
