/*
 * Joins the Activity window to the chair's controller and passes the menu's calls on to it.
 */
#include "app/ActivityMenuWindow.h"

namespace oskavel {

ActivityMenuWindow::ActivityMenuWindow(ActivityModel::Sources sources,
                                       OskavelController* controller,
                                       ActivityWindow::Options options) {
  if (controller) {
    chair_ = std::make_unique<ControllerActivityChair>(*controller);
  }
  // Stays null without a controller. The window gets a plain pointer, so chair_ is declared before
  // window_ and is destroyed after it.
  sources.chair = chair_.get();
  window_ = std::make_unique<ActivityWindow>(std::move(sources), std::move(options));
}

ActivityMenuWindow::~ActivityMenuWindow() = default;

void ActivityMenuWindow::present() {
  window_->present();
}

void ActivityMenuWindow::refresh() {
  window_->refresh();
}

}  // namespace oskavel
