// The Scroll tab of the Settings window: its rows, what the pad and the meter report,
// the live view and the owner's answers.
#include "settings/ScrollEdgePanel.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <cmath>

#include "ui/SegmentedControl.h"

#include "settings/EdgeMeter.h"
#include "settings/EdgePad.h"
#include "settings/ScrollTexts.h"
#include "settings/SettingsPage.h"
#include "ui/SettingsLook.h"

namespace oskavel {

namespace {

// A steady clock never jumps when the system time is set, so the differences between two readings
// hold as time steps.
double steadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

constexpr int pageWidth = 460;
// The 40 are the stack's left and right margins of 20 each in buildRows, which leaves rows of 420;
// change them together.
constexpr int rowWidth = pageWidth - 40;
constexpr int labelWidth = 140;

// The row label's mnemonic reaches the chosen segment (the first while none is
// chosen) without choosing anything.
void focusFollowsChoice(SegmentedControl* control) {
  control->setFocusPolicy(Qt::StrongFocus);
  auto follow = [control] {
    // currentIndex is below 0 while nothing is chosen, which max turns into the first segment.
    const int chosen = std::max(0, control->currentIndex());
    control->setFocusProxy(control->segments()[static_cast<size_t>(chosen)]);
  };
  for (SegmentButton* segment : control->segments()) {
    // Choosing another segment toggles two buttons, so follow may run twice; it reads the current
    // index afresh each time and ends at the right one.
    QObject::connect(segment, &QAbstractButton::toggled, control, follow);
  }
  // No toggle has happened yet, so the first proxy is set by hand.
  follow();
}

QWidget* labelledRow(const QString& title, SegmentedControl* control, QWidget* parent) {
  focusFollowsChoice(control);
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  auto* label = new QLabel(title, row);
  label->setFixedWidth(labelWidth);
  // The letter after & in the title moves the focus to the buddy, and from there to the segment
  // that is its focus proxy.
  label->setBuddy(control);
  layout->addWidget(label);
  layout->addWidget(control, 1);
  return row;
}

}  // namespace

// An empty clock falls back to the steady one. live_ takes its first time from clock_, so clock_
// has to be declared before live_: members are initialised in the order of their declaration.
ScrollEdgePanel::ScrollEdgePanel(const EdgeValues& values, const EdgeValues& defaults, double speed,
                                 bool reverse, Clock clock, QWidget* parent)
    : QWidget(parent),
      values_(values),
      defaultValues_(defaults),
      speed_(speed),
      reverse_(reverse),
      clock_(clock ? std::move(clock) : Clock(steadySeconds)),
      live_(clock_()) {
  // The order matters: wireViews and syncViews use the pad and the meter that buildRows makes.
  buildRows();
  wireViews();
  syncViews();
}

// Withdraws a watch still held by the owner, so that it does not report to a panel that is gone.
// What watchAxes refers to must therefore still exist at this point.
ScrollEdgePanel::~ScrollEdgePanel() {
  stopWaiting();
}

void ScrollEdgePanel::buildRows() {
  setFixedWidth(pageWidth);
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(20, 16, 20, 16);
  stack->setSpacing(8);
  auto add = [stack](QWidget* widget) { stack->addWidget(widget, 0, Qt::AlignLeft); };

  scrollHeader_ = new QLabel(this);
  scrollHeader_->setTextFormat(Qt::RichText);
  scrollHeader_->setFixedWidth(rowWidth);
  add(scrollHeader_);

  QStringList sides;
  for (const char* title : ScrollTexts::sideChoices) {
    sides << QString::fromUtf8(title);
  }
  sideControl_ = new SegmentedControl(sides, this);
  sideControl_->setToolTip(QString::fromUtf8(ScrollTexts::sideToolTip));
  sideControl_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  sideControl_->onSelect = [this](int segment) { sidePicked(segment); };
  QWidget* sideRow = labelledRow(QStringLiteral("&Left / right"), sideControl_, this);
  sideRow->setFixedWidth(rowWidth);
  add(sideRow);

  scrollPad_ = new EdgePad(this);
  scrollPad_->setFixedWidth(rowWidth);
  add(scrollPad_);

  add(SettingsPage::heading(QStringLiteral("Rotate  (one knee down, one knee up)"), this));
  yawMeter_ = new EdgeMeter(this);
  // The meter shows half the yaw angle: 30 degrees of yaw read as 15. livePass hands the same
  // scale to the live line.
  yawMeter_->setDisplayScale(0.5);
  yawMeter_->setFixedWidth(rowWidth);
  add(yawMeter_);

  yawLive_ = new QLabel(QString::fromUtf8(LivePreview::waitingLine), this);
  yawLive_->setFont(SettingsLook::smallFont(yawLive_->font()));
  yawLive_->setForegroundRole(QPalette::PlaceholderText);  // the secondary text colour
  add(yawLive_);

  add(SettingsPage::heading(QStringLiteral("Speed"), this));
  QStringList speeds;
  for (const auto& s : ScrollTexts::speeds) {
    speeds << QString::fromUtf8(s.title);
  }
  speedControl_ = new SegmentedControl(speeds, this);
  // A speed that matches none of the offered ones gives -1, which leaves no segment chosen.
  speedControl_->setCurrentIndex(ScrollTexts::speedSegment(speed_).value_or(-1));
  speedControl_->onSelect = [this](int segment) { speedPicked(segment); };
  add(labelledRow(QStringLiteral("Scroll s&peed"), speedControl_, this));

  reverseBox_ = new QCheckBox(QStringLiteral("&Reverse scroll direction"), this);
  reverseBox_->setChecked(reverse_);
  // clicked comes only from the user, unlike toggled, so setting the box from code reports
  // nothing.
  connect(reverseBox_, &QCheckBox::clicked, this, [this](bool on) { reverseToggled(on); });
  add(reverseBox_);

  auto* buttons = new QWidget(this);
  auto* row = new QHBoxLayout(buttons);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  const std::pair<const char*, void (ScrollEdgePanel::*)()> actions[] = {
      {"Reset to &Defaults", &ScrollEdgePanel::resetDefaults},
      {"&Clear Range", &ScrollEdgePanel::clearRange},
      {"R&ecenter", &ScrollEdgePanel::recenter}};
  for (const auto& [title, action] : actions) {
    auto* button = new QPushButton(QString::fromUtf8(title), buttons);
    // Inside a dialog a push button is an auto-default one, and Enter could then set off a reset.
    button->setAutoDefault(false);
    // The method pointer is copied into the lambda, as the local table is gone by the time of a
    // click.
    connect(button, &QPushButton::clicked, this, [this, method = action] { (this->*method)(); });
    row->addWidget(button);
  }
  add(buttons);
  // Should another page be taller, the rows stay at the top.
  stack->addStretch(1);

  showHeader();
  sideControl_->setCurrentIndex(ScrollTexts::sideSegment(sideSki_, skiReversed_));
  applyLook();
}

void ScrollEdgePanel::wireViews() {
  EdgePadModel& pad = scrollPad_->model();
  // An edge report takes the ramps from the model too, so the owner gets edges and ramps of the
  // same moment.
  pad.onEdgesChanged = [this](double forward, double back, double right, double left) {
    const EdgePadModel& m = scrollPad_->model();
    values_.forward = forward;
    values_.back = back;
    // The pad's right and left are the seat-turn edges. The plain right and left of values_ belong
    // to the rotate meter and are set in its callback below.
    values_.turnRight = right;
    values_.turnLeft = left;
    values_.rampForward = m.rampForward;
    values_.rampBack = m.rampBack;
    values_.rampTurn = m.rampTurn;
    if (onChange) {
      onChange(values_);
    }
  };
  pad.onAccelerationChanged = [this](double forward, double back, double sideways) {
    values_.rampForward = forward;
    values_.rampBack = back;
    values_.rampTurn = sideways;
    if (onChange) {
      onChange(values_);
    }
  };
  // The stop gaps are not part of values_; they go straight to the owner, and come in through
  // setStopGap.
  pad.onStopChanged = [this](double forward, double back, double right, double left) {
    if (onStopChange) {
      onStopChange(forward, back, right, left);
    }
  };
  yawMeter_->setOnEdgesChanged([this](double positive, double negative) {
    values_.right = positive;
    values_.left = negative;
    if (onChange) {
      onChange(values_);
    }
  });
}

// The way back from wireViews: copies values_ and the ranges reached into both views. It has to
// run after values_ is replaced or the ranges are cleared, or the views keep showing the old ones.
void ScrollEdgePanel::syncViews() {
  EdgePadModel& pad = scrollPad_->model();
  pad.forward = values_.forward;
  pad.back = values_.back;
  pad.right = values_.turnRight;
  pad.left = values_.turnLeft;
  pad.rampForward = values_.rampForward;
  pad.rampBack = values_.rampBack;
  pad.rampTurn = values_.rampTurn;
  pad.seenX = live_.seen(Axis::center);
  pad.seenY = live_.seen(Axis::pitch);
  scrollPad_->update();
  yawMeter_->setEdgePos(values_.right);
  yawMeter_->setEdgeNeg(values_.left);
  const auto yaw = live_.seen(Axis::yaw);
  // With no range the marks are emptied here, whereas livePass leaves the meter's marks as they
  // are.
  yawMeter_->setSeenMin(yaw ? std::optional<double>(yaw->lo) : std::nullopt);
  yawMeter_->setSeenMax(yaw ? std::optional<double>(yaw->hi) : std::nullopt);
}

void ScrollEdgePanel::showHeader() {
  // The mode's name in bold, what it does in the regular weight: the whole line in
  // bold would not fit the row in most Linux fonts. What still does not fit is cut
  // at the end.
  headerText_ = QString::fromStdString(ScrollTexts::header(wasd_, sideSki_));
  const QString separator = QStringLiteral("  \u00B7  ");
  const qsizetype split = headerText_.indexOf(separator);
  const QString mode = headerText_.left(split);
  const QString rest = headerText_.mid(split + separator.size());
  const QFont regular = scrollHeader_->font();
  const QFontMetrics boldMetrics(SettingsLook::boldFont(regular));
  const QFontMetrics metrics(regular);
  // The bold name and the separator are always shown whole, and the rest gets what is left. In a
  // label of 420 with a name of 70 and a separator of 20, that is 330.
  const int room = scrollHeader_->width() - boldMetrics.horizontalAdvance(mode) -
                   metrics.horizontalAdvance(separator);
  const QString shown = metrics.elidedText(rest, Qt::ElideRight, std::max(0, room));
  // Rich text folds plain spaces into one, hence the non-breaking ones. Both parts are escaped so
  // that no character of theirs is taken for markup.
  scrollHeader_->setText(QStringLiteral("<b>%1</b>&nbsp;&nbsp;\u00B7&nbsp;&nbsp;%2")
                             .arg(mode.toHtmlEscaped(), shown.toHtmlEscaped()));
  // The tool tip gives the full text only when something was cut; the accessible name has it in
  // any case, free of markup.
  scrollHeader_->setToolTip(shown == rest ? QString() : headerText_);
  scrollHeader_->setAccessibleName(headerText_);
}

void ScrollEdgePanel::applyLook() {
  // A change event may come before buildRows has made the label.
  if (scrollHeader_) {
    showHeader();  // the font may have changed the room the header needs
  }
}

void ScrollEdgePanel::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) {
    applyLook();
  }
  QWidget::changeEvent(event);
}

void ScrollEdgePanel::startLiveView() {
  scrollPad_->model().refit();
  scrollPad_->update();
  // liveOn_ records only that the owner wants the live view; followLiveView decides whether it
  // runs.
  liveOn_ = true;
  followLiveView();
}

void ScrollEdgePanel::stopLiveView() {
  liveOn_ = false;
  followLiveView();
}

// The one place that decides between running and resting, called whenever a condition may have
// changed. A visible live view either has the timer running or waits for the axes, not both.
void ScrollEdgePanel::followLiveView() {
  const QWidget* top = window();
  // Qt still counts the widgets of a minimized window as visible, so that is asked separately.
  const bool shown = liveOn_ && isVisible() && !(top && top->isMinimized());
  if (!shown) {
    stopTimer();
    stopWaiting();
    return;
  }
  if (!waitingForAxes_) {
    startTimer();
  }
}

void ScrollEdgePanel::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  followLiveView();
}

void ScrollEdgePanel::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  followLiveView();
}

void ScrollEdgePanel::startTimer() {
  if (timer_) {
    return;
  }
  stillPasses_ = 0;
  timer_ = new QTimer(this);
  timer_->setTimerType(Qt::PreciseTimer);
  timer_->setSingleShot(true);
  // The pace is kept in real time even when the panel was given another clock, since the timer's
  // delays are real ones.
  pace_.start(steadySeconds());
  connect(timer_, &QTimer::timeout, this, [this] {
    // The next shot is set before the pass, because livePass may end in stopTimer, which deletes
    // the timer and leaves timer_ null.
    timer_->start(pace_.millisecondsToNext(steadySeconds()));
    livePass();
  });
  timer_->start(pace_.millisecondsToNext(steadySeconds()));
}

void ScrollEdgePanel::stopTimer() {
  delete timer_;
  // timer_ also tells whether the view is running, so it must not keep the old address.
  timer_ = nullptr;
}

void ScrollEdgePanel::livePass() {
  const AxisValues axes = readAxes ? readAxes() : AxisValues{};
  // The pass comes first: it widens the ranges that the views are then given.
  const LivePreview::Frame frame = live_.pass(axes, clock_(), yawMeter_->model().displayScale);
  bool redrawn =
      scrollPad_->showLive(frame.padValue, live_.seen(Axis::center), live_.seen(Axis::pitch));
  const EdgeMeterModel& meter = yawMeter_->model();
  const auto yaw = live_.seen(Axis::yaw);
  // The meter's call stands left of the ||. The other way round, a redrawn pad would skip it and
  // the meter would lag behind.
  redrawn = yawMeter_->showLive(frame.meterValue, yaw ? std::optional(yaw->lo) : meter.seenMin,
                                yaw ? std::optional(yaw->hi) : meter.seenMax) ||
            redrawn;
  const QString line = QString::fromStdString(frame.line);
  if (line != yawLive_->text()) {
    yawLive_->setText(line);
    redrawn = true;
  }
  // Counts passes in a row that changed nothing on screen; one redraw starts it again at 0.
  stillPasses_ = redrawn ? 0 : stillPasses_ + 1;
  // Without watchAxes nobody could wake the view, so it goes on polling.
  if (timer_ && watchAxes && stillPasses_ >= stillPassesBeforeWaiting) {
    waitForTheAxes(axes);
  }
}

void ScrollEdgePanel::waitForTheAxes(const AxisValues& read) {
  stopTimer();
  // Set before the watch is handed over, so that a report made from within watchAxes is not
  // ignored by axesMoved.
  waitingForAxes_ = true;
  // The smoothed pose it shows, for the axes the engine gave: noise around it that
  // the filter hides does not wake the view.
  AxesWatch watch;
  const auto& states = live_.smoother().states();
  for (Axis axis : {Axis::center, Axis::pitch, Axis::yaw}) {
    // An axis with no reading is left out of the watch, so its first reading later counts as a
    // move in movedAway.
    if (auto it = read.find(axis); it != read.end()) {
      auto state = states.find(axis);
      watch.from[axis] = state != states.end() ? state->second.value : it->second;
    }
  }
  // A pixel and a half: less than that moves nothing one could see.
  const PadDegrees pad = scrollPad_->degreesPerPixel();
  // If a pixel of the pad stands for 0.2 degrees, the axis must move more than 0.3 to wake the
  // view.
  watch.tolerance = {{Axis::center, 1.5 * pad.x},
                     {Axis::pitch, 1.5 * pad.y},
                     {Axis::yaw, 1.5 * yawMeter_->degreesPerPixel()}};
  watchAxes(std::move(watch));
}

// Ends the waiting without starting the timer again; a caller that wants the view to run calls
// followLiveView afterwards.
void ScrollEdgePanel::stopWaiting() {
  if (!waitingForAxes_) {
    return;
  }
  waitingForAxes_ = false;
  if (watchAxes) {
    watchAxes(std::nullopt);
  }
}

void ScrollEdgePanel::axesMoved() {
  // A report that arrives after the waiting has ended is dropped.
  if (!waitingForAxes_) {
    return;
  }
  // Nothing is sent to watchAxes here: a watch that has reported counts as spent.
  waitingForAxes_ = false;
  followLiveView();
  // followLiveView starts no timer while the view is hidden or switched off, and then no pass is
  // due either.
  if (timer_) {
    livePass();  // at once: the first move shows without a timer's delay
  }
}

bool ScrollEdgePanel::movedAway(const AxesWatch& watch, const AxisValues& now) {
  for (Axis axis : {Axis::center, Axis::pitch, Axis::yaw}) {
    const auto from = watch.from.find(axis);
    const auto to = now.find(axis);
    // True when exactly one of the two has the axis; missing from both is no move.
    if ((from == watch.from.end()) != (to == now.end())) {
      return true;  // an axis came or went
    }
    if (from == watch.from.end()) {
      continue;
    }
    const auto tolerance = watch.tolerance.find(axis);
    const double allowed = tolerance == watch.tolerance.end() ? 0 : tolerance->second;
    // Starting from 10 with 0.3 allowed, 10.2 is still and 10.4 has moved. Written as a negation
    // so that a reading that is no number counts as moved.
    if (!(std::fabs(to->second - from->second) <= allowed)) {
      return true;
    }
  }
  return false;
}

// Only shows the state it is given and reports nothing back to the owner.
void ScrollEdgePanel::setSideSki(bool on) {
  sideSki_ = on;
  showHeader();
  sideControl_->setCurrentIndex(ScrollTexts::sideSegment(sideSki_, skiReversed_));
}

void ScrollEdgePanel::setSkiReversed(bool on) {
  skiReversed_ = on;
  showHeader();
  sideControl_->setCurrentIndex(ScrollTexts::sideSegment(sideSki_, skiReversed_));
}

void ScrollEdgePanel::setWasd(bool on) {
  if (on == wasd_) {
    return;
  }
  wasd_ = on;
  scrollPad_->model().setWasd(on);
  showHeader();
  scrollPad_->update();
}

void ScrollEdgePanel::setStopGap(std::optional<PadSides> gaps) {
  scrollPad_->model().stopGap = gaps;
  scrollPad_->update();
}

std::optional<PadSides> ScrollEdgePanel::stopGap() const {
  return scrollPad_->model().stopGap;
}

void ScrollEdgePanel::sidePicked(int segment) {
  if (segment < 0) {
    return;
  }
  // The pick is only passed on. sideSki_ and skiReversed_ change when the owner calls their
  // setters, unlike the speed, which is stored here at once.
  const auto [ski, reversed] = ScrollTexts::sidePick(segment);
  if (onSideChange) {
    onSideChange(ski, reversed);
  }
}

void ScrollEdgePanel::speedPicked(int segment) {
  if (segment < 0 || segment >= static_cast<int>(ScrollTexts::speeds.size())) {
    return;
  }
  speed_ = ScrollTexts::speeds[static_cast<size_t>(segment)].factor;
  if (onSpeedChange) {
    onSpeedChange(speed_);
  }
}

void ScrollEdgePanel::reverseToggled(bool on) {
  reverse_ = on;
  if (onReverseChange) {
    onReverseChange(reverse_);
  }
}

// Resets the edges, the ramps and the speed, and reports each group. The side choice, the scroll
// direction and the stop gaps stay as they are.
void ScrollEdgePanel::resetDefaults() {
  scrollPad_->model().refit();
  values_ = defaultValues_;
  syncViews();
  if (onChange) {
    onChange(values_);
  }
  // The same number as the absent value of Preferences::speed; the two should stay equal.
  speed_ = 1.0;
  speedControl_->setCurrentIndex(ScrollTexts::speedSegment(speed_).value_or(-1));
  if (onSpeedChange) {
    onSpeedChange(1.0);
  }
}

void ScrollEdgePanel::clearRange() {
  live_.clearSeen();
  scrollPad_->model().clearTrail();
  // Empties the marks in both views at once, without waiting for a pass.
  syncViews();
  // The range starts again from the pose shown now.
  if (waitingForAxes_) {
    // No pass runs during the waiting, so the range would stay empty until the next move. The
    // waiting must end first, as followLiveView starts no timer while it lasts.
    stopWaiting();
    followLiveView();
  }
}

void ScrollEdgePanel::recenter() {
  // The owner recenters before the ranges are cleared, so those measured from the old centre are
  // dropped.
  if (onRecenter) {
    onRecenter();
  }
  clearRange();
}

}  // namespace oskavel
