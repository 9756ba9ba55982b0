#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

#include "app/update/UpdateDownload.h"
#include "app/update/UpdateManifest.h"
#include "app/update/UpdateProgress.h"
#include "ui/Alert.h"

namespace oskavel {

class NetworkThread;

// What the update check works with; main() gives the real ones, tests their own.
struct UpdateCheckEnvironment {
  NetworkThread* network = nullptr;
  // The manifest's address; empty switches the check off (UpdateConfig::manifestURL).
  QUrl manifestURL;
  QString currentVersion = Updater::currentVersion();
  // Shows a modal alert and returns its response (AlertRunner::runInFront).
  std::function<int(const Alert&)> runAlert;
  // Opens a web address in the browser ("Open Download Page").
  std::function<void(const QUrl&)> openURL;
  // "Install & Relaunch": the archive's address, the offered version and its signature.
  std::function<void(const QUrl& url, const QString& version, const QString& signature)> install;
  // Whether this copy can update itself (UpdateInstaller::canInstallHere); none: it can.
  // Where it cannot, the offer says so and offers only the download page.
  std::function<bool()> canInstall;
  // The TLS settings of the transfer; none: the system's.
  std::optional<QSslConfiguration> tls;
  // The transfer gives up after this long without a byte, and after the deadline
  // whatever arrives.
  std::chrono::milliseconds timeout{15000};
  std::chrono::milliseconds deadline{30000};
  // Shows a check the user asked for while it runs, with a Cancel
  // (UpdateProgressDialog); none shows nothing.
  std::function<std::unique_ptr<UpdateProgress>()> showProgress;
  qint64 maxManifestBytes = 1024 * 1024;
};

// Finds out whether a newer version is on the update feed and offers it: silently
// from the schedule (only remembering what it found), or at the user's request with
// an alert for every outcome. Main thread; only the transfer runs on the network
// thread.
class UpdateCheck : public QObject {
 public:
  explicit UpdateCheck(UpdateCheckEnvironment environment);
  ~UpdateCheck() override;

  // Whether a feed is configured; without one nothing is checked and the Settings
  // window hides its update button.
  bool enabled() const { return !env_.manifestURL.isEmpty(); }

  // Starts a check and returns at once.
  void check(bool userInitiated);
  // Offers the update found last, or checks at the user's request when there is none.
  void offerAvailable();

  // The last manifest found newer than the running version; never cleared.
  const std::optional<UpdateManifest>& available() const { return available_; }
  // The version the status menu offers: the available one while it is newer.
  std::optional<QString> newerVersion() const;
  // After `available()` has changed, on the main thread.
  std::function<void()> onAvailableChanged;
  // After each check has been answered (or failed), on the main thread.
  std::function<void()> onCheckFinished;

  // The offer: "Install & Relaunch", "Later" or "Open Download Page" (only "Open
  // Download Page" or "Later" where this copy cannot update itself); nothing when the
  // archive's address is not https.
  void offerUpdate(const UpdateManifest& manifest);
  // An alert with one button, and the notes under it when there are any.
  void alert(const QString& title, const QString& text, const QString& news = {},
             Alert::Style style = Alert::Style::informational);

  // What the offer says where this copy cannot replace itself.
  static const char* const cannotInstallText;

 private:
  void answered(const UpdateDownload::Result& result, bool userInitiated);

  UpdateCheckEnvironment env_;
  // While a check the user asked for runs.
  std::unique_ptr<UpdateProgress> progress_;
  std::optional<UpdateManifest> available_;
};

}  // namespace oskavel
