#pragma once

#include <QWidget>
#include <functional>

#include "activity/window/ActivityModel.h"

class QTimer;

namespace oskavel {

class ActivityView;

// The Activity window, titled "Oskavel Activity": its model, its view, and the
// reload every 5 s while it is shown. Closing hides it (it lives as long as its owner)
// and ends an open pairing code; a running calibration goes on. Main thread.
class ActivityWindow : public QWidget {
  Q_OBJECT

 public:
  static constexpr int reloadIntervalMs = 5000;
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

  // Reloads the model; also called by the sync server's changes, shown or not.
  void refresh();
  // Shows the window and (re)starts the reload timer; one timer however often shown.
  void showWindow();
  // What the menu's "Activity…" does: show, raise, take the focus, reload.
  void present();

  bool reloadTimerRunning() const;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // Escape ends what is open: the pairing code, then a calibration, else the window.
  void cancel();
  void windowWillClose();

  Options options_;
  ActivityModel* model_;
  ActivityView* view_;
  QWidget* friends_ = nullptr;
  QTimer* timer_;
};

}  // namespace oskavel
