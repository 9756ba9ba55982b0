#include "activity/window/ActivityWindow.h"

#include <QCloseEvent>
#include <QKeySequence>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "activity/window/ActivityView.h"
#include "ui/ScreenFit.h"

namespace oskavel {

ActivityWindow::ActivityWindow(ActivityModel::Sources sources, Options options, QWidget* parent)
    : QWidget(parent, Qt::Window),
      options_(std::move(options)),
      model_(new ActivityModel(std::move(sources), this)),
      view_(new ActivityView(*model_, this)),
      timer_(new QTimer(this)) {
  setWindowTitle(QStringLiteral("Oskavel Activity"));
  setObjectName(QStringLiteral("ActivityWindow"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(view_);
  setMinimumSize(ActivityView::minimumWidth, ActivityView::minimumHeight);
  resize(initialWidth, initialHeight);
  // Centred on the screen of the menu that opens it, and no larger than that screen
  // leaves room for (at scale 2 a laptop's screen is smaller than the window).
  ScreenFit::place(*this, ScreenFit::availableArea(), true);

  if (options_.friends) {
    friends_ = options_.friends([view = view_] { view->orderTabs(); });
  }
  if (friends_) {
    view_->placeFriends(friends_);
  }

  timer_->setSingleShot(true);
  connect(timer_, &QTimer::timeout, this, [this] {
    model_->reload();
    scheduleReload();
  });
  // A code opened or a session added moves the next change by time.
  connect(model_, &ActivityModel::changed, this, [this] {
    if (isVisible()) {
      scheduleReload();
    }
  });

  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, &ActivityWindow::cancel);
  auto* closeKey = new QShortcut(QKeySequence::Close, this);
  connect(closeKey, &QShortcut::activated, this, &QWidget::close);
}

ActivityWindow::~ActivityWindow() = default;

void ActivityWindow::refresh() {
  model_->reload();
}

void ActivityWindow::scheduleReload() {
  using namespace std::chrono;
  // A day at most: a clock set forward or back is caught up with by then.
  constexpr milliseconds longest = hours(24);
  milliseconds wait = longest;
  if (const auto due = model_->nextChangeByTime()) {
    const double seconds = *due - model_->now();
    // A moment after the change, so the reload finds it made.
    wait = std::clamp(milliseconds(static_cast<int64_t>(std::ceil(seconds * 1000)) + 100),
                      milliseconds(100), longest);
  }
  timer_->start(wait);
}

std::chrono::milliseconds ActivityWindow::reloadDueIn() const {
  return timer_->isActive() ? std::chrono::milliseconds(timer_->interval())
                            : std::chrono::milliseconds::zero();
}

void ActivityWindow::showWindow() {
  if (!isVisible()) {
    // Still inside its screen, should that have changed while the window was hidden.
    ScreenFit::place(*this, ScreenFit::availableArea(*this), false);
  }
  show();
  scheduleReload();  // from now again when it already runs
  if (options_.refreshAccount) {
    options_.refreshAccount();
  }
}

void ActivityWindow::present() {
  showWindow();
  raise();
  activateWindow();
  // Shows current data at once rather than after the timer's first interval.
  refresh();
}

bool ActivityWindow::reloadTimerRunning() const {
  return timer_->isActive();
}

void ActivityWindow::cancel() {
  // One press undoes one thing: an open pairing code goes first, then a running calibration, and
  // with neither the window closes. Both are read from the model's last reload.
  if (model_->code()) {
    model_->cancelPairing();
  } else if (model_->calibrating()) {
    model_->cancelCalibration();
  } else {
    close();
  }
}

void ActivityWindow::closeEvent(QCloseEvent* event) {
  windowWillClose();
  QWidget::closeEvent(event);
}

void ActivityWindow::windowWillClose() {
  model_->cancelPairing();
  timer_->stop();  // after the reload that ending the code made
}

}  // namespace oskavel
