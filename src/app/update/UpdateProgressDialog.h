#pragma once

#include <chrono>
#include <memory>

#include "app/update/UpdateProgress.h"

class QProgressDialog;

namespace oskavel {

// The progress of an update transfer in a small window of its own, in front of the
// others: the step and the amount received above a bar, and Cancel. It is not
// modal, so the application goes on (and quits) as usual while it shows.
class UpdateProgressDialog final : public UpdateProgress {
 public:
  // Shown after `showAfter`, so a step that ends sooner flashes nothing.
  explicit UpdateProgressDialog(std::chrono::milliseconds showAfter = {});
  ~UpdateProgressDialog() override;

  void setStep(const QString& text) override;
  void setReceived(qint64 received, qint64 total) override;

  QProgressDialog& dialog() { return *dialog_; }

 private:
  void showLabel();

  std::unique_ptr<QProgressDialog> dialog_;
  QString step_;
  QString amount_;
};

}  // namespace oskavel
