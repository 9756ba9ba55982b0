#include "activity/window/ActivityView.h"

#include <QCoreApplication>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "activity/window/ActivityAccessible.h"
#include "activity/window/ActivityModel.h"
#include "activity/window/CalibrationSection.h"
#include "activity/window/ChartSection.h"
#include "activity/window/PhonesSection.h"
#include "activity/window/SessionsList.h"
#include "activity/window/TodayRow.h"

namespace oskavel {

namespace {

// The shown widgets that take Tab, in the order their layouts place them: reading
// order, for rows added after the first refresh too.
void collectFocusable(QLayout* layout, std::vector<QWidget*>& out) {
  for (int i = 0; i < layout->count(); ++i) {
    QLayoutItem* item = layout->itemAt(i);
    if (QWidget* widget = item->widget()) {
      // Asks whether the widget would show once its window does, so the order also comes out right
      // before the window is first shown. A hidden widget is skipped with everything inside it.
      if (!widget->isVisibleTo(widget->window())) {
        continue;
      }
      if (widget->focusPolicy() & Qt::TabFocus) {
        out.push_back(widget);
      }
      // A container that takes Tab itself comes before its contents.
      if (widget->layout()) {
        collectFocusable(widget->layout(), out);
      }
    } else if (QLayout* inner = item->layout()) {
      collectFocusable(inner, out);
    }
  }
}

}  // namespace

ActivityView::ActivityView(ActivityModel& model, QWidget* parent)
    : QScrollArea(parent), model_(model), content_(new QWidget) {
  installActivityAccessibility();
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The window holds the smallest size (and lowers it on a smaller screen).
  setFocusPolicy(Qt::NoFocus);

  auto* column = new QVBoxLayout(content_);
  column->setContentsMargins(padding, padding, padding, padding);
  column->setSpacing(sectionSpacing);
  today_ = new TodayRow;
  chart_ = new ChartSection(model);
  friends_ = new QWidget;
  auto* friendsColumn = new QVBoxLayout(friends_);
  friendsColumn->setContentsMargins(0, 0, 0, 0);
  friends_->hide();
  calibration_ = new CalibrationSection(model);
  sessions_ = new SessionsList;
  phones_ = new PhonesSection(model);
  for (QWidget* section : {static_cast<QWidget*>(today_), static_cast<QWidget*>(chart_), friends_,
                           static_cast<QWidget*>(calibration_), static_cast<QWidget*>(sessions_),
                           static_cast<QWidget*>(phones_)}) {
    column->addWidget(section);
  }
  column->addStretch(1);
  setWidget(content_);

  connect(&model_, &ActivityModel::changed, this, &ActivityView::refresh);
  connect(calibration_, &CalibrationSection::revealRequested, this, &ActivityView::revealLater);
  connect(phones_, &PhonesSection::revealRequested, this, &ActivityView::revealLater);
  refresh();
}

void ActivityView::refresh() {
  today_->refresh(model_);
  chart_->refresh(model_);
  calibration_->refresh(model_);
  sessions_->refresh(model_);
  phones_->refresh(model_);
  orderTabs();
  if (QWidget* part = pendingReveal_.data()) {
    pendingReveal_.clear();
    reveal(part);
  }
}

void ActivityView::revealLater(QWidget* part) {
  pendingReveal_ = part;  // once every section shows its new state
}

void ActivityView::reveal(QWidget* part) {
  // The part may have just come: let the layouts place it and the content take its
  // new height before scrolling to it.
  content_->layout()->activate();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  ensureWidgetVisible(part, 0, sectionSpacing);
}

bool ActivityView::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::Resize) {
    fitColumn();
  }
  return QScrollArea::viewportEvent(event);
}

void ActivityView::fitColumn() {
  // Past its largest width the column stays as it is, centred, as a page is.
  const int spare = std::max(0, viewport()->width() - maximumContentWidth - 2 * padding);
  const int left = padding + spare / 2;
  const int right = padding + spare - spare / 2;
  QLayout* column = content_->layout();
  if (column->contentsMargins() != QMargins(left, padding, right, padding)) {
    column->setContentsMargins(left, padding, right, padding);
  }
}

void ActivityView::placeFriends(QWidget* section) {
  friends_->layout()->addWidget(section);
  friends_->show();
  orderTabs();
}

void ActivityView::orderTabs() {
  std::vector<QWidget*> focusable;
  collectFocusable(content_->layout(), focusable);
  for (size_t i = 1; i < focusable.size(); ++i) {
    // Links neighbours pairwise: A, B, C gives A to B, then B to C. With fewer than two controls
    // there is nothing to link.
    QWidget::setTabOrder(focusable[i - 1], focusable[i]);
  }
}

}  // namespace oskavel
