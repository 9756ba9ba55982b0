/*
 * Shows the step calibration in one of two states: a row for the walk under way, or a row to start
 * one with the last outcome below it. The constructor builds both rows once, and refresh() chooses
 * between them by whether model.calibrating() holds a value. The buttons change nothing here
 * themselves: they call the model, and the section follows at the next refresh(). When the rows
 * change places, the keyboard focus goes along and revealRequested names the row that now has it.
 */
#include "activity/window/CalibrationSection.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "activity/format/Fmt.h"
#include "activity/window/ActivityModel.h"
#include "activity/window/FocusHandOver.h"
#include "base/SaturatingCast.h"
#include "chair/protocol/StepEstimator.h"
#include "ui/ActivityLabel.h"

namespace oskavel {

using Text = ActivityStyle::Text;
using Tone = ActivityStyle::Tone;

QString CalibrationSection::explanation() {
  // The step count is read from the estimator's own constant, so the text follows when that
  // changes; the cast drops any fraction.
  return QStringLiteral(
             "Steps count how far your knees travel on the 50 cm shells, scaled to walking. "
             "Calibrate once: press Start, then move your legs as if walking at your normal "
             "pace for 60 seconds. That minute counts as ") +
         QString::number(static_cast<int>(StepEstimators::calibrationCadence)) +
         QStringLiteral(" steps.");
}

// Neither row is hidden here and the start button has no text yet, so refresh() must run once
// before the section is seen.
CalibrationSection::CalibrationSection(ActivityModel& model, QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(spacing);

  auto* title = new ActivityLabel(Text::headline);
  title->setText(QStringLiteral("Steps"));
  column->addWidget(title);
  auto* about = new ActivityLabel(Text::body, Tone::secondary);
  about->setText(explanation());
  about->setWordWrap(true);
  column->addWidget(about);

  running_ = new QWidget;
  auto* runningRow = new QHBoxLayout(running_);
  runningRow->setContentsMargins(0, 0, 0, 0);
  countdown_ = new ActivityLabel(Text::body);
  travel_ = new ActivityLabel(Text::body, Tone::secondary);
  cancel_ = new QPushButton(QStringLiteral("Cancel"));
  // With this set, Enter presses the button while it has the focus, as Space does.
  cancel_->setAutoDefault(true);
  runningRow->addWidget(countdown_);
  runningRow->addStretch(1);
  runningRow->addWidget(travel_);
  runningRow->addWidget(cancel_);
  column->addWidget(running_);

  idle_ = new QWidget;
  auto* idleRow = new QHBoxLayout(idle_);
  idleRow->setContentsMargins(0, 0, 0, 0);
  start_ = new QPushButton;
  start_->setAutoDefault(true);
  connectHint_ = new ActivityLabel(Text::body, Tone::secondary);
  connectHint_->setText(QStringLiteral("Connect Oskavel first."));
  idleRow->addWidget(start_);
  idleRow->addWidget(connectHint_);
  idleRow->addStretch(1);
  column->addWidget(idle_);

  result_ = new ActivityLabel(Text::callout);
  result_->setWordWrap(true);
  column->addWidget(result_);

  // Both handlers keep a reference to the model, which therefore has to outlive this widget.
  connect(start_, &QPushButton::clicked, this, [&model] { model.startCalibration(); });
  connect(cancel_, &QPushButton::clicked, this, [&model] { model.cancelCalibration(); });
}

void CalibrationSection::refresh(const ActivityModel& model) {
  const auto& calibrating = model.calibrating();
  // The row that goes hands the keyboard to the one that comes (a pressed Start to
  // the walk's Cancel and back), so the focus does not wander down the window.
  QWidget* coming = calibrating ? running_ : idle_;
  QWidget* going = calibrating ? idle_ : running_;
  // Asked before either row is shown or hidden, because Qt takes the focus away from a widget that
  // gets hidden.
  const bool handOver = going->isVisible() && holdsFocus(going);
  coming->show();
  if (calibrating) {
    // Rounded up, so 59.2 s left reads 60 and 0.3 s still reads 1 rather than 0.
    const auto seconds = saturatingCast<int64_t>(std::ceil(calibrating->remaining));
    countdown_->showText(QStringLiteral("Keep walking\u2026 ") + QString::number(seconds) +
                         QStringLiteral(" s"));
    // Metres, as the texts about the shells and the result speak in centimetres.
    travel_->showText(Fmt::distance(calibrating->rawMeters, QLocale(), Fmt::Units::metric) +
                      QStringLiteral(" of knee travel"));
    result_->hide();
  } else {
    start_->setText(model.calibrated() ? QStringLiteral("Calibrate Again\u2026")
                                       : QStringLiteral("Start Calibration"));
    start_->setEnabled(model.chairConnected());
    connectHint_->setVisible(!model.chairConnected());
    // A result text comes first, even when nothing is calibrated; the warning about the default
    // appears only without one.
    if (const auto& text = model.calibrationResult()) {
      result_->setTone(Tone::primary);
      result_->showText(QString::fromStdString(*text));
      result_->show();
    } else if (!model.calibrated()) {
      result_->setTone(Tone::warning);
      result_->showText(QStringLiteral("Not calibrated yet: using a rough default."));
      result_->show();
    } else {
      result_->hide();
    }
  }
  // The focus moves between show() and hide(): the new row must be visible to take it, and hiding
  // the old one first would let Qt pass it to some other widget.
  if (handOver) {
    (calibrating ? cancel_ : start_)->setFocus(Qt::OtherFocusReason);
    Q_EMIT revealRequested(coming);
  }
  going->hide();
}

}  // namespace oskavel
