#pragma once

#include <QWidget>
#include <chrono>
#include <functional>

#include "activity/window/ActivityModel.h"

class QTimer;

namespace oskavel {

class ActivityView;

// The Activity window, titled "Oskavel Activity": its model and its view. What it
// shows is reloaded when its sources say they changed (refresh: the hub's records, the
// phones, the chair) and, while it is shown, when time alone changes it (the next day,
// a session leaving the fortnight, the pairing code's expiry); a reload that finds
// nothing new redraws nothing. Closing hides it (it lives as long as its owner) and
// ends an open pairing code; a running calibration goes on. Main thread.
class ActivityWindow : public QWidget {
  Q_OBJECT

 public:
  static constexpr int initialWidth = 560;
  static constexpr int initialHeight = 640;

  struct Options {
    // Asked on every show, without force: the account's friends and upload.
    std::function<void()> refreshAccount;
    // Makes the account's friends section, which the window shows in its place and
    // owns; `contentChanged` is to run whenever rows or parts of it come or go, so the
    // Tab order stays right. None: the place stays empty.
    std::function<QWidget*(std::function<void()> contentChanged)> friends;
  };

  // Builds the model (which loads once) and the view; no timer runs yet.
  ActivityWindow(ActivityModel::Sources sources, Options options, QWidget* parent = nullptr);
  ~ActivityWindow() override;

  ActivityModel& model() { return *model_; }
  ActivityView& view() { return *view_; }
  // None without an account.
  QWidget* friends() { return friends_; }

  // Reloads the model; called whenever a source changed, shown or not.
  void refresh();
  // Shows the window and schedules its reload by time; one timer however often shown.
  void showWindow();
  // What the menu's "Activity…" does: show, raise, take the focus, reload.
  void present();

  // A reload is scheduled (only while shown), and in how long.
  bool reloadTimerRunning() const;
  std::chrono::milliseconds reloadDueIn() const;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // Escape ends what is open: the pairing code, then a calibration, else the window.
  void cancel();
  void windowWillClose();
  // While shown: the reload at the model's next change by time.
  void scheduleReload();

  Options options_;
  ActivityModel* model_;
  ActivityView* view_;
  QWidget* friends_ = nullptr;
  QTimer* timer_;
};

}  // namespace oskavel
