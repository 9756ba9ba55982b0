#pragma once

#include <functional>
#include <memory>

#include "activity/window/ActivityModel.h"
#include "activity/window/ActivityWindow.h"
#include "app/ControllerActivityChair.h"
#include "app/MenuWindow.h"

namespace oskavel {

class OskavelController;

// The Activity window as the status menu opens it.
class ActivityMenuWindow final : public MenuWindow {
 public:
  // `sources.chair` is filled in from `controller`, which must outlive the window.
  ActivityMenuWindow(ActivityModel::Sources sources, OskavelController* controller,
                     ActivityWindow::Options options);
  ~ActivityMenuWindow() override;

  void present() override;
  void refresh() override;

  ActivityWindow& window() { return *window_; }

 private:
  std::unique_ptr<ControllerActivityChair> chair_;
  std::unique_ptr<ActivityWindow> window_;
};

}  // namespace oskavel
