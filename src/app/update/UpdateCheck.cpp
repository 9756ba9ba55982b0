#include "app/update/UpdateCheck.h"

#include <QPointer>

#include "platform/MainQueue.h"

namespace oskavel {

const char* const UpdateCheck::cannotInstallText =
    "This copy of Oskavel can't replace itself, so it can't install the update. Download "
    "the new version and install it as you installed this one.";

UpdateCheck::UpdateCheck(UpdateCheckEnvironment environment) : env_(std::move(environment)) {}

UpdateCheck::~UpdateCheck() = default;

void UpdateCheck::check(bool userInitiated) {
  if (!enabled() || !env_.network) {
    return;
  }
  UpdateDownload::Options options;
  options.idleTimeout = env_.timeout;
  options.deadline = env_.deadline;
  options.maxBytes = env_.maxManifestBytes;
  options.tls = env_.tls;
  auto transfer = UpdateDownload::get(
      *env_.network, env_.manifestURL, options,
      [self = QPointer<UpdateCheck>(this), userInitiated](auto result) {
        // Back on the main thread before anything is touched or shown.
        qtMainQueue(WithoutApplication::drop)([self, result = std::move(result), userInitiated] {
          if (self) {
            self->answered(result, userInitiated);
          }
        });
      });
  // One check the user waits for is shown at a time; a silent one shows nothing.
  if (userInitiated && !progress_ && env_.showProgress) {
    progress_ = env_.showProgress();
    if (progress_) {
      progress_->setStep(QStringLiteral("Checking for updates…"));
      progress_->onCancel = [transfer] { transfer->cancel(); };
    }
  }
}

void UpdateCheck::answered(const UpdateDownload::Result& result, bool userInitiated) {
  if (userInitiated) {
    progress_.reset();
  }
  if (result.cancelled) {
    if (onCheckFinished) {
      onCheckFinished();
    }
    return;
  }
  // Whatever body arrived is read, whatever its HTTP status.
  const auto manifest = result.answered ? UpdateManifest::decode(result.body) : std::nullopt;
  if (manifest) {
    if (Updater::isNewer(manifest->version, env_.currentVersion)) {
      available_ = *manifest;
      if (onAvailableChanged) {
        onAvailableChanged();
      }
      if (userInitiated) {
        offerUpdate(*manifest);
      }
    } else if (userInitiated) {
      QString news;
      for (const auto& release : manifest->releases) {
        if (release.version == env_.currentVersion) {
          news = Updater::bullets(release.notes);
          break;
        }
      }
      alert(QStringLiteral("You're up to date"),
            QStringLiteral("Oskavel ") + env_.currentVersion +
                QStringLiteral(" is the latest version."),
            news);
    }
  } else if (userInitiated) {
    alert(QStringLiteral("Couldn't check for updates"),
          result.answered || result.error.isEmpty()
              ? QStringLiteral("The update information couldn't be read.")
              : result.error,
          {}, Alert::Style::critical);
  }
  if (onCheckFinished) {
    onCheckFinished();
  }
}

void UpdateCheck::offerAvailable() {
  if (available_) {
    offerUpdate(*available_);
  } else {
    check(true);
  }
}

std::optional<QString> UpdateCheck::newerVersion() const {
  if (available_ && Updater::isNewer(available_->version, env_.currentVersion)) {
    return available_->version;
  }
  return std::nullopt;
}

void UpdateCheck::offerUpdate(const UpdateManifest& manifest) {
  const QUrl url(manifest.url, QUrl::StrictMode);
  if (!url.isValid() || url.scheme() != QStringLiteral("https")) {
    return;
  }
  const bool installs = !env_.canInstall || env_.canInstall();
  Alert offer;
  offer.style = Alert::Style::question;
  offer.messageText = QStringLiteral("Update available: Oskavel ") + manifest.version;
  offer.informativeText = QStringLiteral("You have ") + env_.currentVersion + QStringLiteral(". ") +
                          (installs ? QStringLiteral("Install the update and relaunch now?")
                                    : QString::fromUtf8(cannotInstallText));
  offer.news = manifest.whatsNew(env_.currentVersion);
  const QString later = QStringLiteral("Later");
  const QString downloadPage = QStringLiteral("Open Download Page");
  offer.buttons = installs ? QStringList{QStringLiteral("Install & Relaunch"), later, downloadPage}
                           : QStringList{downloadPage, later};
  offer.cancelButton = 1;  // "Later" is what Escape, closing and quitting answer
  const int response = env_.runAlert ? env_.runAlert(offer) : offer.escapeResponse();
  const int download = installs ? Alert::thirdButton : Alert::firstButton;
  if (installs && response == Alert::firstButton && env_.install) {
    env_.install(url, manifest.version, manifest.signature);
  } else if (response == download && env_.openURL) {
    env_.openURL(url);
  }
}

void UpdateCheck::alert(const QString& title, const QString& text, const QString& news,
                        Alert::Style style) {
  if (!env_.runAlert) {
    return;
  }
  Alert alert;
  alert.style = style;
  alert.messageText = title;
  alert.informativeText = text;
  alert.news = news;
  env_.runAlert(alert);
}

}  // namespace oskavel
