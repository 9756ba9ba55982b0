#include "app/update/UpdateProgressDialog.h"

#include <QLabel>
#include <QLocale>
#include <QProgressDialog>
#include <QTimer>
#include <algorithm>

namespace oskavel {

namespace {

// The bar counts kibibytes: an int holds any archive's size then.
int kibibytes(qint64 bytes) {
  return static_cast<int>(std::clamp<qint64>(bytes / 1024, 0, 1 << 30));
}

// "12.3 MB", as file managers write sizes.
QString size(qint64 bytes) {
  return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

}  // namespace

UpdateProgressDialog::UpdateProgressDialog(std::chrono::milliseconds showAfter)
    : dialog_(std::make_unique<QProgressDialog>()) {
  QProgressDialog& dialog = *dialog_;
  dialog.setWindowTitle(QStringLiteral("Oskavel"));
  dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);
  dialog.setWindowModality(Qt::NonModal);
  dialog.setAccessibleName(QStringLiteral("Update progress"));
  // Kept until its owner lets it go, whatever the bar says.
  dialog.setMinimumDuration(static_cast<int>(showAfter.count()));
  dialog.setAutoReset(false);
  dialog.setAutoClose(false);
  dialog.setMinimumWidth(360);
  dialog.setRange(0, 0);
  dialog.setCancelButtonText(QStringLiteral("Cancel"));
  // The step names a version from the feed: shown as written.
  if (auto* label = dialog.findChild<QLabel*>()) {
    label->setTextFormat(Qt::PlainText);
  }
  // Cancel, Escape and the window's close button all end up here.
  QObject::connect(&dialog, &QProgressDialog::canceled, &dialog, [this] {
    if (onCancel) {
      onCancel();
    }
  });
  if (showAfter.count() <= 0) {
    dialog.show();
  } else {
    QTimer::singleShot(showAfter, &dialog, [&dialog] { dialog.show(); });
  }
}

UpdateProgressDialog::~UpdateProgressDialog() = default;

void UpdateProgressDialog::setStep(const QString& text) {
  step_ = text;
  amount_.clear();
  dialog_->setRange(0, 0);
  showLabel();
}

void UpdateProgressDialog::setReceived(qint64 received, qint64 total) {
  if (total > 0) {
    dialog_->setRange(0, kibibytes(total));
    dialog_->setValue(kibibytes(std::min(received, total)));
    amount_ = QStringLiteral("%1 of %2").arg(size(received), size(total));
  } else {
    dialog_->setRange(0, 0);
    amount_ = size(received);
  }
  showLabel();
}

void UpdateProgressDialog::showLabel() {
  dialog_->setLabelText(amount_.isEmpty() ? step_ : step_ + QLatin1Char('\n') + amount_);
}

}  // namespace oskavel
