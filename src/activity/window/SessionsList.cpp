/*
 * Lists the model's sessions, one row each with time range, moving time and steps, or a hint when
 * there are none. refresh() fills the rows in the model's order and then gives their first column
 * a common width. That second step depends on the first, since it measures the texts just set.
 */
#include "activity/window/SessionsList.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "activity/format/Fmt.h"
#include "activity/window/ActivityModel.h"
#include "ui/ActivityLabel.h"

namespace oskavel {

using Text = ActivityStyle::Text;
using Tone = ActivityStyle::Tone;

namespace {

constexpr int rowPadding = 5;

}  // namespace

SessionRow::SessionRow(QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, rowPadding, 0, rowPadding + 1);  // the divider's line below
  row->setSpacing(8);
  range_ = new ActivityLabel(Text::callout);
  // Only a starting width: SessionsList::refresh() sets the common one once the texts are known.
  range_->setFixedWidth(rangeWidth);
  range_->setElided(true);
  moving_ = new ActivityLabel(Text::callout, Tone::secondary);
  steps_ = new ActivityLabel(Text::callout);
  steps_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  row->addWidget(range_);
  row->addWidget(moving_);
  row->addStretch(1);
  row->addWidget(steps_);
}

QString SessionRow::stepsText(int64_t steps) {
  // An empty text leaves the right end of the row blank instead of reading "0 steps".
  if (steps < 1) {
    return {};
  }
  return Fmt::integer(steps) + (steps == 1 ? QStringLiteral(" step") : QStringLiteral(" steps"));
}

void SessionRow::setSession(const ChairSession& session) {
  range_->showText(Fmt::sessionRange(session));
  moving_->showText(Fmt::minutes(session.moving()) + QStringLiteral(" moving"));
  steps_->showText(stepsText(session.steps()));
}

void SessionRow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(QPen(ActivityStyle::fill(palette(), 0.22), 1));
  // A 1 px line is centred on its coordinate, so half a pixel up it fills exactly the last pixel
  // row: at height 30 it runs at 29.5 and covers 29 to 30.
  painter.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
}

// No spacing between the rows, as each brings its own padding and divider.
SessionsList::SessionsList(QWidget* parent) : QWidget(parent), rows_(plainColumn(0)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(spacing);
  auto* title = new ActivityLabel(Text::headline);
  title->setText(QStringLiteral("Sessions"));
  column->addWidget(title);
  empty_ = new ActivityLabel(Text::body, Tone::secondary);
  empty_->setText(QStringLiteral("Sit on Oskavel and your sessions show up here."));
  empty_->setWordWrap(true);
  column->addWidget(empty_);
  column->addLayout(rows_.layout());
}

void SessionsList::refresh(const ActivityModel& model) {
  const auto& sessions = model.sessions();
  empty_->setVisible(sessions.empty());
  rows_.show(
      sessions.size(), [this] { return new SessionRow(this); },
      [&sessions](SessionRow& row, size_t i) { row.setSession(sessions[i]); });
  // One column for the times, as wide as the longest of them needs: a locale's way of
  // writing them may take more than the usual width.
  int width = SessionRow::rangeWidth;
  // The widest text must be known before any row is set, hence two passes. Starting from the usual
  // width each time lets the column shrink again: with a longest text of 210 px all rows get 210,
  // and once it is gone they return to 190.
  for (const SessionRow* row : rows_.shown()) {
    width = std::max(width, row->range()->fontMetrics().horizontalAdvance(row->range()->text()));
  }
  for (SessionRow* row : rows_.shown()) {
    row->range()->setFixedWidth(width);
  }
}

std::vector<SessionRow*> SessionsList::rows() const {
  return rows_.shown();
}

}  // namespace oskavel
