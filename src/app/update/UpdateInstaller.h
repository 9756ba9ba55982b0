#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <filesystem>
#include <functional>
#include <optional>

#include "app/update/UpdateArchive.h"
#include "app/update/UpdateDownload.h"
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
  // After the new copy is in place, on the main thread: the binary to start in place
  // of this process (main() stores "relaunchAfterUpdate", quits and starts it).
  std::function<void(const std::filesystem::path& binary)> relaunch;
  UpdateDownload::Options download;
  UpdateArchive::Limits unpacking;
};

// Installs an offered update: downloads the archive into memory, proves with its
// Ed25519 signature that it is a genuine release of exactly that version, unpacks
// those same bytes into a private folder beside the installed one, puts it in the
// installed one's place with one rename (the old copy stays whole until then) and
// relaunches. Every failure leaves the installed application as it was and says so.
// Starts on the main thread; the transfer and the file work run on the network
// thread, the alerts and the relaunch on the main thread.
class UpdateInstaller : public QObject {
 public:
  static constexpr const char* stagingPrefix = ".oskavel-update-";

  explicit UpdateInstaller(UpdateInstallerEnvironment environment);
  ~UpdateInstaller() override;

  // Whether this copy of the application can update itself: it runs from a marked
  // application folder that it may replace.
  bool canInstallHere() const;

  // Returns at once; the outcome is an alert or the relaunch.
  void install(const QUrl& url, const QString& version, const QString& signature);

  // Version texts that may be installed: digits separated by single dots.
  static bool isInstallableVersion(const QString& version);

  // After each install has ended in an alert or the relaunch, on the main thread.
  std::function<void()> onFinished;

 private:
  struct Outcome {
    QString title;  // empty: the new copy is in place
    QString text;
    std::filesystem::path binary;
  };

  std::optional<std::filesystem::path> folder() const;
  static Outcome place(const UpdateDownload::Result& download, const QString& version,
                       const QString& signature, const QString& publicKey,
                       const std::filesystem::path& folder, const UpdateArchive::Limits& limits);
  void finish(const Outcome& outcome);
  void fail(const QString& title, const QString& text);

  UpdateInstallerEnvironment env_;
};

}  // namespace oskavel
