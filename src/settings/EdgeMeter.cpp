/*
 * Turns mouse, keyboard and accessibility input into edge moves on one EdgeMeterModel and paints
 * that model as a horizontal track. The model does the geometry in y-up coordinates, so event
 * positions pass through ViewFlip on the way in and rectangles on the way out. An edge moved by
 * the user comes back through the model's onEdgesChanged, which redraws, tells accessibility and
 * then calls the owner. The setters write the model directly and skip that path. Live values
 * arrive through showLive, which compares the picture in device pixels before it asks for a
 * repaint.
 */
#include "settings/EdgeMeter.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "base/SaturatingCast.h"
#include "settings/ViewFlip.h"
#include "ui/SettingsLook.h"

namespace oskavel {

using Side = EdgeMeterModel::Side;

EdgeMeter::EdgeMeter(QWidget* parent) : QWidget(parent) {
  installHandleAccessibility();
  setAccessibleName(QStringLiteral("Rotate edges"));
  setFocusPolicy(Qt::StrongFocus);
  // Without mouse tracking, move events would come only while a button is held, and the resize
  // cursor could not follow a plain hover.
  setMouseTracking(true);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // Drags, arrow keys and accessible value changes all end here, which is why keyPressEvent and
  // setFocusedHandleValue call no update() themselves. The owner is called last, when the model
  // already holds both new edges.
  model_.onEdgesChanged = [this](double pos, double neg) {
    update();
    announceHandleChange(this);
    if (onEdgesChanged_) {
      onEdgesChanged_(pos, neg);
    }
  };
}

void EdgeMeter::setValue(std::optional<double> value) {
  model_.value = value;
  update();
}

bool EdgeMeter::showLive(std::optional<double> value, std::optional<double> seenMin,
                         std::optional<double> seenMax) {
  // The model takes the exact values even when nothing is redrawn, so a repaint for another reason
  // draws the latest ones.
  model_.value = value;
  model_.seenMin = seenMin;
  model_.seenMax = seenMax;
  LiveKey key = liveKey();
  if (key == liveShown_) {
    return false;
  }
  liveShown_ = key;
  update();
  return true;
}

EdgeMeter::LiveKey EdgeMeter::liveKey() const {
  const ViewRect b = bounds();
  const double ratio = devicePixelRatioF();
  auto pixel = [&](std::optional<double> v) -> std::optional<long> {
    if (!v) {
      return std::nullopt;
    }
    // Rounding to device pixels decides what counts as a change. At a ratio of 2, x going from
    // 100.1 to 100.2 stays on pixel 200 and causes no redraw, while 100.3 lands on 201 and does.
    return std::lround(model_.x(b, *v) * ratio);
  };
  // The colour is part of the key because the dot can cross an edge without changing its pixel.
  // The value is tested first so that an absent one reads as not green.
  return {pixel(model_.value), model_.value && model_.valueBeyondEdge(), pixel(model_.seenMin),
          pixel(model_.seenMax)};
}

double EdgeMeter::degreesPerPixel() const {
  const double pixels = model_.track(bounds()).width * devicePixelRatioF();
  // The track spans -range to +range. With a range of 90, a track of 180 points at a ratio of 2
  // has 360 pixels, so one pixel is 0.5 degrees. A track without width gives the whole span
  // instead of dividing by zero.
  return pixels > 0 ? 2 * model_.range / pixels : 2 * model_.range;
}

// Does not call the owner back, so the owner can push a stored edge here without getting it
// reported as a user's change.
void EdgeMeter::setEdgePos(double degrees) {
  model_.edgePos = degrees;
  update();
}

void EdgeMeter::setEdgeNeg(double degrees) {
  model_.edgeNeg = degrees;
  update();
}

void EdgeMeter::setSeenMin(std::optional<double> degrees) {
  model_.seenMin = degrees;
  update();
}

void EdgeMeter::setSeenMax(std::optional<double> degrees) {
  model_.seenMax = degrees;
  update();
}

void EdgeMeter::setOnEdgesChanged(std::function<void(double, double)> callback) {
  onEdgesChanged_ = std::move(callback);
}

QSize EdgeMeter::sizeHint() const {
  return {240, static_cast<int>(EdgeMeterModel::intrinsicHeight)};
}

QSize EdgeMeter::minimumSizeHint() const {
  return {80, static_cast<int>(EdgeMeterModel::intrinsicHeight)};
}

ViewRect EdgeMeter::bounds() const {
  return {0, 0, static_cast<double>(width()), static_cast<double>(height())};
}

void EdgeMeter::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const SettingsLook look(palette());
  const ViewFlip flip{static_cast<double>(height())};
  const ViewRect b = bounds();
  const ViewRect track = model_.track(b);
  auto x = [&](double v) { return model_.x(b, v); };

  QPainterPath trackPath;
  trackPath.addRoundedRect(flip.toWidget(track), 6, 6);
  painter.fillPath(trackPath, look.quaternary);

  painter.save();
  // The zones are plain rectangles; the clip cuts them to the track's rounded corners. It has to
  // be restored before the centre line and handles, which reach past the track.
  painter.setClipPath(trackPath);
  const auto dragging = model_.dragging();
  painter.fillRect(flip.toWidget(model_.negativeZone(b)),
                   SettingsLook::faded(look.blue, dragging == Side::neg ? 0.55 : 0.35));
  painter.fillRect(flip.toWidget(model_.positiveZone(b)),
                   SettingsLook::faded(look.blue, dragging == Side::pos ? 0.55 : 0.35));
  painter.restore();

  if (model_.seenMin && model_.seenMax) {
    // With y pointing up, minY() is the lower side of the track: the range line runs 6 points
    // below it and its end ticks rise from there, while the edge labels sit above the track.
    const double y0 = track.minY() - 6;
    const double lo = x(*model_.seenMin);
    const double hi = x(*model_.seenMax);
    // At least one point wide, so a range whose two ends coincide still shows.
    painter.fillRect(flip.toWidget({lo, y0, std::max(hi - lo, 1.0), 1}), look.secondary);
    painter.fillRect(flip.toWidget({lo, y0, 1, 4}), look.secondary);
    painter.fillRect(flip.toWidget({hi - 1, y0, 1, 4}), look.secondary);
  }

  QPainterPath centre;
  centre.addRoundedRect(flip.toWidget({x(0) - 1, track.minY() - 4, 2, track.height + 8}), 1, 1);
  painter.fillPath(centre, look.label);

  QFont font = SettingsLook::smallFont(this->font());
  font.setWeight(QFont::Medium);
  painter.setFont(font);
  const QFontMetricsF metrics(font);
  auto handle = [&](Side side, double v, const std::string& text) {
    QPainterPath bar;
    bar.addRoundedRect(flip.toWidget({x(v) - 2, track.minY() - 3, 4, track.height + 6}), 2, 2);
    painter.fillPath(bar, look.blue);
    const QString label = QString::fromStdString(text);
    const double w = metrics.horizontalAdvance(label);
    const double left = EdgeMeterModel::labelLeft(b, x(v), w);
    const QRectF box = flip.toWidget({left, track.maxY() + 3, w, metrics.height()});
    painter.setPen(look.label);
    painter.drawText(box, Qt::AlignLeft | Qt::AlignTop, label);
    if (hasFocus() && focused_ == side) {
      painter.setPen(QPen(palette().color(QPalette::Highlight), 1.5));
      painter.setBrush(Qt::NoBrush);
      painter.drawRoundedRect(flip.toWidget(model_.handleRect(b, v)).adjusted(3, 3, -3, -3), 4, 4);
    }
  };
  // edgeNeg is stored as a magnitude, so it is negated to get its place on the track: 30 is drawn
  // at -30.
  handle(Side::neg, -model_.edgeNeg, model_.negativeLabel());
  handle(Side::pos, model_.edgePos, model_.positiveLabel());

  if (model_.value) {
    // The handles leave the label or focus pen set, which would outline the dot. The dot comes
    // last so that it lies over the handles.
    painter.setPen(Qt::NoPen);
    painter.setBrush(model_.valueBeyondEdge() ? look.green : look.label);
    painter.drawEllipse(flip.toWidget(ViewPoint{x(*model_.value), track.midY()}), 7.0, 7.0);
  }
}

void EdgeMeter::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    return;
  }
  const ViewFlip flip{static_cast<double>(height())};
  if (model_.mouseDown(bounds(), flip.toView(event->position()))) {
    focused_ = model_.dragging();
    update();
  }
}

void EdgeMeter::mouseMoveEvent(QMouseEvent* event) {
  const ViewFlip flip{static_cast<double>(height())};
  // A move event carries no button of its own, so the held ones are read from buttons(). The
  // result of mouseDragged is not needed, since a drag step redraws through onEdgesChanged.
  if (event->buttons() & Qt::LeftButton) {
    model_.mouseDragged(bounds(), flip.toView(event->position()));
    return;
  }
  updateCursor(event->position());
}

void EdgeMeter::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    return;
  }
  model_.mouseUp();
  // Takes away the stronger shade that the dragged edge's zone has while dragging() is set.
  update();
  updateCursor(event->position());
}

void EdgeMeter::updateCursor(QPointF position) {
  const ViewFlip flip{static_cast<double>(height())};
  for (const ViewRect& rect : model_.cursorRects(bounds())) {
    if (rect.contains(flip.toView(position))) {
      setCursor(Qt::SizeHorCursor);
      return;
    }
  }
  unsetCursor();
}

void EdgeMeter::keyPressEvent(QKeyEvent* event) {
  const int step = event->modifiers() & Qt::ShiftModifier ? 5 : 1;
  const Side side = focused_.value_or(Side::neg);
  switch (event->key()) {
    case Qt::Key_Left:
      // The handle moves the way of the arrow: left widens the negative edge.
      model_.nudge(side, side == Side::neg ? step : -step);
      break;
    case Qt::Key_Right:
      model_.nudge(side, side == Side::neg ? -step : step);
      break;
    default:
      QWidget::keyPressEvent(event);
      return;
  }
  // Set after the nudge has already announced the change. The announced handle is still the right
  // one, because an unset focused_ reads as the negative side everywhere, just as it does here.
  focused_ = side;
}

void EdgeMeter::focusInEvent(QFocusEvent* event) {
  // Going backwards enters at the right edge, so that Shift+Tab walks the edges in the reverse
  // order of Tab. Any other reason starts at the left edge, and a press that hits a handle then
  // picks its own side.
  focused_ = event->reason() == Qt::BacktabFocusReason ? Side::pos : Side::neg;
  update();
  QWidget::focusInEvent(event);
}

void EdgeMeter::focusOutEvent(QFocusEvent* event) {
  update();
  QWidget::focusOutEvent(event);
}

// Returning true keeps the keyboard focus on this widget. Only a step past the last edge in the
// given direction goes to QWidget, which moves the focus on.
bool EdgeMeter::focusNextPrevChild(bool next) {
  // Tab walks the two edges before it leaves the meter.
  if (hasFocus() && next && focused_ == Side::neg) {
    focused_ = Side::pos;
  } else if (hasFocus() && !next && focused_ == Side::pos) {
    focused_ = Side::neg;
  } else {
    return QWidget::focusNextPrevChild(next);
  }
  update();
  announceHandleChange(this);
  return true;
}

QString EdgeMeter::focusedHandleName() const {
  return focused_.value_or(Side::neg) == Side::neg ? QStringLiteral("Left edge")
                                                   : QStringLiteral("Right edge");
}

double EdgeMeter::focusedHandleValue() const {
  const double edge = focused_.value_or(Side::neg) == Side::neg ? model_.edgeNeg : model_.edgePos;
  return edge * model_.displayScale;
}

double EdgeMeter::focusedHandleMaximum() const {
  return model_.range * model_.displayScale;
}

void EdgeMeter::setFocusedHandleValue(double shownDegrees) {
  const Side side = focused_.value_or(Side::neg);
  const double current = std::round(focusedHandleValue());
  // The model moves in whole shown degrees, so the target becomes a difference: with the edge at
  // 30.4, a request for 35 is a step of 35 - 30 = 5. The saturating cast keeps a huge request
  // within int.
  model_.nudge(side, saturatingCast<int>(std::round(shownDegrees) - current));
}

QString EdgeMeter::valueSummary() const {
  QString text = QStringLiteral("Left edge %1, right edge %2")
                     .arg(QString::fromStdString(model_.negativeLabel()),
                          QString::fromStdString(model_.positiveLabel()));
  if (model_.value) {
    // Scaled like the labels, so that the live value and the edges are read out in the same
    // degrees.
    text += QStringLiteral(", now %1\u00B0").arg(std::round(*model_.value * model_.displayScale));
  }
  return text;
}

}  // namespace oskavel
