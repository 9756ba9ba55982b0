#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

namespace oskavel {

// What the user sees of an update while it runs: the step, how much has arrived, and
// a Cancel, honoured until the new copy is put in place. Main thread.
class UpdateProgress {
 public:
  virtual ~UpdateProgress() = default;

  // The step under way ("Downloading Oskavel 2.0…").
  virtual void setStep(const QString& text) = 0;
  // Bytes received and the total, -1 while unknown.
  virtual void setReceived(qint64 received, qint64 total) = 0;

  // The user asked to stop (Cancel, Escape or closing the window). Set by the owner.
  std::function<void()> onCancel;
};

}  // namespace oskavel
