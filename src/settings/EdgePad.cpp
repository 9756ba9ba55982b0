/*
 * Paints the scroll pad in two layers and moves its handles by mouse, keyboard and accessibility.
 * The still layer is an image that buildLayers remakes only when its key differs; the live layer
 * with the pose is painted over it on each paint. showLive feeds the pose and, while the range
 * seen stays the same, repaints only the area the live part leaves and enters. Both layers share
 * labels_, so buildLayers has to run before paintLive. Input goes to the EdgePadModel first, then
 * changed() redraws and announces it.
 */
#include "settings/EdgePad.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "base/SaturatingCast.h"
#include "engine/core/Settings.h"
#include "settings/EdgePadPainter.h"
#include "settings/Preferences.h"
#include "settings/ViewFlip.h"
#include "ui/SettingsLook.h"

namespace oskavel {

using Side = EdgePadModel::Side;

namespace {

// The exponent the engine gives an axis, 1 without an entry.
double exponent(const Settings& settings, Axis axis) {
  auto it = settings.axes.find(axis);
  return it == settings.axes.end() ? 1 : it->second.exponent;
}

}  // namespace

EdgePad::EdgePad(QWidget* parent) : QWidget(parent) {
  installHandleAccessibility();
  setAccessibleName(QStringLiteral("Scroll pad"));
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize EdgePad::sizeHint() const {
  return {360, static_cast<int>(EdgePadModel::intrinsicHeight)};
}

QSize EdgePad::minimumSizeHint() const {
  return {120, static_cast<int>(EdgePadModel::intrinsicHeight)};
}

ViewRect EdgePad::bounds() const {
  return {0, 0, static_cast<double>(width()), static_cast<double>(height())};
}

// Leaves out the pose, the trail and the range seen, so live updates do not cause the map to be
// computed again. A new input to the map has to be added here, or heatMap() would go on returning
// the old picture.
HeatMapKey EdgePad::heatKey() const {
  return HeatMapKey{model_.forward,
                    model_.back,
                    model_.right,
                    model_.left,
                    model_.rampForward,
                    model_.rampBack,
                    model_.rampTurn,
                    model_.shape,
                    model_.rangeX(),
                    model_.rangeY(),
                    static_cast<double>(width()),
                    static_cast<double>(height()),
                    1.0,
                    SettingsLook::isDark(palette())};
}

const QImage& EdgePad::heatMap() {
  const HeatMapKey key = heatKey();
  if (heatKey_ == key) {
    return heatImage_;
  }
  QImage image(key.pixelWidth(), key.pixelHeight(), QImage::Format_RGBA8888_Premultiplied);
  if (image.isNull()) {
    // Drawn without a map this time; the next paint tries again.
    static const QImage none;
    return none;
  }
  const Settings settings = model_.padSettings();
  // The row length is passed along because QImage may pad its rows, so it cannot be derived from
  // the width. An unset scroll axis falls back to center for x and pitch for y.
  HeatMap::fill(key, exponent(settings, settings.scrollX.value_or(Axis::center)),
                exponent(settings, settings.scrollY.value_or(Axis::pitch)), image.bits(),
                static_cast<int>(image.bytesPerLine()));
  // The key is stored only once the image is filled, so a matching key stands for a finished map.
  // The returned reference shows the new picture after the next rebuild, so callers should not
  // keep it as a snapshot.
  heatKey_ = key;
  heatImage_ = std::move(image);
  ++heatMapBuilds_;
  return heatImage_;
}

// The range seen grows by hairs while the user explores; drawn out to the next
// quarter degree it is redrawn only when it grew by something one could see.
std::optional<SeenRange> EdgePad::drawnSeen(std::optional<SeenRange> seen) {
  if (!seen) {
    return std::nullopt;
  }
  // Rounds outwards, so the drawn range covers the real one: -3.1 to 7.6 becomes -3.25 to 7.75,
  // and growing to -3.2 changes nothing on the pad.
  return SeenRange{std::floor(seen->lo * 4) / 4, std::ceil(seen->hi * 4) / 4};
}

bool EdgePad::showLive(std::optional<PadDegrees> pose, std::optional<SeenRange> seenX,
                       std::optional<SeenRange> seenY) {
  // The model has to be updated before liveKey() is called, since the key is computed from the
  // model's pose, trail and ranges.
  model_.setValue(pose);
  model_.seenX = seenX;
  model_.seenY = seenY;
  LiveKey key = liveKey();
  if (key == liveShown_) {
    return false;
  }
  // The range seen is drawn with the still part: when it grows, the whole pad is.
  const bool rangesKept = key.seenX == liveShown_.seenX && key.seenY == liveShown_.seenY;
  liveShown_ = std::move(key);
  // liveDrawn_ changes only in paintEvent, so it still names what is on the screen when several
  // poses arrive between two paints. Before the first paint there is neither an old area nor a
  // label layout, and the whole pad is redrawn.
  if (rangesKept && liveDrawn_ && labels_) {
    // Where the live part was drawn and where it goes now; the rest stays as it is.
    update(*liveDrawn_ | EdgePadPainter::liveArea(model_, liveInput()));
  } else {
    update();
  }
  return true;
}

EdgePad::LiveKey EdgePad::liveKey() const {
  const ViewRect b = bounds();
  const double ratio = devicePixelRatioF();
  auto pixel = [&](PadDegrees d) {
    const ViewPoint p = model_.toPoints(b, d);
    return QPoint(static_cast<int>(std::lround(p.x * ratio)),
                  static_cast<int>(std::lround(p.y * ratio)));
  };
  LiveKey key;
  key.seenX = drawnSeen(model_.seenX);
  key.seenY = drawnSeen(model_.seenY);
  const auto& trail = model_.trail();
  const size_t count = trail.size();
  if (count >= 2) {
    constexpr int steps = EdgePadPainter::TrailDots::steps;
    key.trail.reserve(count - 1);
    for (size_t k = 1; k < count; ++k) {
      // An entry holds the place of a segment's first point and its shade step. Four points give
      // three entries with q = 0.25, 0.5 and 0.75; the min keeps the step a valid index. A segment
      // that only changes its shade thus also counts as a change.
      const double q = static_cast<double>(k) / static_cast<double>(count);
      key.trail.emplace_back(pixel(trail[k - 1]), std::min(steps - 1, int(q * steps)));
    }
  }
  if (const auto& pose = model_.value()) {
    const double s = model_.beyondEdges(*pose) ? model_.speed(pose->x, pose->y) : 0;
    key.dot = pixel(*pose);
    // Zero means within the edges, and the added 1 keeps a pose beyond them apart even at zero
    // speed: 0 gives 1, and 0.5 gives 1 + 128 = 129. Speed changes that round to the same 1/256 do
    // not redraw the pad.
    key.speed = model_.beyondEdges(*pose) ? 1 + std::lround(s * 256) : 0;
    // The text is compared too, because it can change while the dot stays on its pixel.
    key.readout = EdgePadModel::readout(*pose, s, model_.leanScale);
  }
  return key;
}

PadDegrees EdgePad::degreesPerPixel() const {
  const ViewRect r = EdgePadModel::padRect(bounds());
  const double ratio = devicePixelRatioF();
  auto per = [ratio](double range, double points) {
    // Each axis spans twice its range: 45 degrees over 180 points at a ratio of 2 is 90 / 360 =
    // 0.25 degrees per pixel. An empty pad gives the whole span rather than a division by zero.
    return points * ratio > 0 ? 2 * range / (points * ratio) : 2 * range;
  };
  return {per(model_.rangeX(), r.width), per(model_.rangeY(), r.height)};
}

void EdgePad::buildLayers(double devicePixelRatio) {
  // Whatever paintStill draws from has to be in this key, or a change to it would stay invisible
  // until something else rebuilt the layer. The palette and font keys catch a change of theme or
  // font.
  const LayerKey key{heatKey(),
                     devicePixelRatio,
                     model_.stopGap,
                     drawnSeen(model_.seenX),
                     drawnSeen(model_.seenY),
                     model_.dragging(),
                     model_.wasd(),
                     model_.leanScale,
                     palette().cacheKey(),
                     font().key()};
  if (layerKey_ == key) {
    return;
  }
  // A copy carries the rounded ranges, so that the picture matches its key while model_ keeps the
  // exact values.
  EdgePadModel shown = model_;
  shown.seenX = key.seenX;
  shown.seenY = key.seenY;
  // The WASD mode has no heat map, so none is computed for it.
  const QImage* map = model_.wasd() ? nullptr : &heatMap();
  EdgePadPainter::Input input{bounds(), SettingsLook(palette()), font(), map, std::nullopt,
                              QColor()};
  const QSize pixels = (QSizeF(size()) * devicePixelRatio).toSize();
  // The background has its own, smaller key. A drag changes the layer key with every moved edge
  // but not this one, so the background is reused throughout the drag.
  const auto backgroundKey = std::make_tuple(pixels, devicePixelRatio, input.look.dark);
  if (backgroundKey_ != backgroundKey) {
    QImage ground(pixels, QImage::Format_ARGB32_Premultiplied);
    ground.setDevicePixelRatio(devicePixelRatio);
    ground.fill(palette().color(QPalette::Window));
    QPainter painter(&ground);
    EdgePadPainter::paintBackground(painter, input);
    // The painter has to finish before its image is moved away; it must not stay active on an
    // image that has gone.
    painter.end();
    background_ = std::move(ground);
    backgroundKey_ = backgroundKey;
  }
  input.background = &background_;
  // Kept in a member because the live pass needs the same layout, both to paint and to work out
  // which area to repaint.
  labels_ = EdgePadLabels::place(model_, bounds(), EdgePadLabels::Fonts(font()));
  input.labels = &*labels_;
  // A new QImage has uninitialised pixels, so paintStill has to cover all of them; the background
  // it is handed has the full size of the pad.
  QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(devicePixelRatio);
  QPainter painter(&image);
  EdgePadPainter::paintStill(painter, shown, input);
  painter.end();
  still_ = std::move(image);
  layerKey_ = key;
  ++layerBuilds_;
}

void EdgePad::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  // Device pixels per point of what is painted on: the screen's scale, or the scale
  // of an image the pad is rendered into (which the device alone does not tell).
  const QTransform toDevice = painter.deviceTransform();
  // hypot gives the length of the transformed x unit, so the scale comes out right under a
  // rotation too. It is held at 1 or more, so a shrunken rendering still builds the layer at full
  // size.
  const double ratio = std::max(1.0, std::hypot(toDevice.m11(), toDevice.m12()));
  buildLayers(ratio);
  // Source mode replaces the pixels instead of blending, which is what wipes the previous dot and
  // trail.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  // A live pass repaints a few rectangles. Copied one by one, each under a clip of its
  // own, the still part takes the painter's plain copy; under the clip of them all it
  // would be blended line by line on Qt's thread pool, waking its threads.
  for (const QRect& area : event->region()) {
    painter.setClipRect(area);
    // The target is in points and the source in image pixels: at a ratio of 2, an area at x 10
    // with width 20 is read from x 40 / 2 * 2 / 2 = 20 with width 40.
    painter.drawImage(
        QRectF(area), still_,
        QRectF(area.x() * ratio, area.y() * ratio, area.width() * ratio, area.height() * ratio));
  }
  painter.setClipping(false);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  // Remembers the area just covered, so the next showLive can have it restored from the still
  // layer.
  liveDrawn_ = EdgePadPainter::paintLive(painter, model_, liveInput());
}

// The result points into this widget's members, so it is meant for immediate use and must not be
// kept past a rebuild of labels_. The focused handle is passed only while the widget has the
// focus; it is absent from the still layer, so moving the focus does not rebuild that.
EdgePadPainter::Input EdgePad::liveInput() {
  return {bounds(),
          SettingsLook(palette()),
          font(),
          nullptr,
          hasFocus() ? focused_ : std::nullopt,
          palette().color(QPalette::Highlight),
          &trailDots_,
          nullptr,
          labels_ ? &*labels_ : nullptr,
          &readoutWidth_};
}

void EdgePad::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    return;
  }
  const ViewFlip flip{static_cast<double>(height())};
  if (model_.mouseDown(bounds(), flip.toView(event->position()))) {
    focused_ = model_.dragging();
    changed();
  }
}

void EdgePad::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() & Qt::LeftButton) {
    const ViewFlip flip{static_cast<double>(height())};
    if (model_.mouseDragged(bounds(), flip.toView(event->position()))) {
      changed();
    }
    return;
  }
  updateCursor(event->position());
}

void EdgePad::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    return;
  }
  model_.mouseUp();
  // dragging() is part of the layer key, so this repaint rebuilds the still layer without the
  // drag's look.
  update();
  updateCursor(event->position());
}

// The common end of each handle move and of most focus steps. Accessibility has to be told after
// the model and focused_ are set, since the focusedHandle methods read both.
void EdgePad::changed() {
  update();
  announceHandleChange(this);
}

void EdgePad::updateCursor(QPointF position) {
  const ViewFlip flip{static_cast<double>(height())};
  for (const auto& [rect, vertical] : model_.cursorRects(bounds())) {
    if (rect.contains(flip.toView(position))) {
      setCursor(vertical ? Qt::SizeVerCursor : Qt::SizeHorCursor);
      return;
    }
  }
  unsetCursor();
}

void EdgePad::keyPressEvent(QKeyEvent* event) {
  const int step = event->modifiers() & Qt::ShiftModifier ? 5 : 1;
  // Steps are in the pad's directions, right and up positive, whichever handle has the focus. Down
  // is therefore -1, or -5 with Shift.
  int right = 0;
  int up = 0;
  switch (event->key()) {
    case Qt::Key_Left:
      right = -step;
      break;
    case Qt::Key_Right:
      right = step;
      break;
    case Qt::Key_Up:
      up = step;
      break;
    case Qt::Key_Down:
      up = -step;
      break;
    default:
      QWidget::keyPressEvent(event);
      return;
  }
  const auto handles = model_.handles();
  // The remembered handle may not be among those the model offers now, so it is checked before
  // use; the first handle takes its place.
  if (!focused_ || std::find(handles.begin(), handles.end(), *focused_) == handles.end()) {
    focused_ = handles.front();
  }
  model_.nudge(*focused_, right, up);
  changed();
}

void EdgePad::focusInEvent(QFocusEvent* event) {
  const auto handles = model_.handles();
  // Tab enters at the first handle and Shift+Tab at the last, matching the walk in
  // focusNextPrevChild. Other reasons, such as the window becoming active again, keep the handle
  // that had the focus.
  if (event->reason() == Qt::TabFocusReason) {
    focused_ = handles.front();
  } else if (event->reason() == Qt::BacktabFocusReason) {
    focused_ = handles.back();
  } else if (!focused_) {
    focused_ = handles.front();
  }
  update();
  QWidget::focusInEvent(event);
}

void EdgePad::focusOutEvent(QFocusEvent* event) {
  update();
  QWidget::focusOutEvent(event);
}

bool EdgePad::focusNextPrevChild(bool next) {
  // Tab walks the handles in hit-testing order before it leaves the pad.
  const auto handles = model_.handles();
  // An unset or no longer offered handle gives end(), and the focus then leaves the pad in either
  // direction. The test also comes before the iterator is stepped, which end() would not allow.
  auto it = focused_ ? std::find(handles.begin(), handles.end(), *focused_) : handles.end();
  if (hasFocus() && it != handles.end()) {
    if (next && it + 1 != handles.end()) {
      focused_ = *(it + 1);
      changed();
      return true;
    }
    if (!next && it != handles.begin()) {
      focused_ = *(it - 1);
      changed();
      return true;
    }
  }
  return QWidget::focusNextPrevChild(next);
}

QString EdgePad::focusedHandleName() const {
  return QString::fromStdString(EdgePadModel::handleName(focused_.value_or(Side::forward)));
}

double EdgePad::focusedHandleValue() const {
  return model_.shownValue(focused_.value_or(Side::forward));
}

double EdgePad::focusedHandleMaximum() const {
  const Side side = focused_.value_or(Side::forward);
  const bool vertical = EdgePadModel::isVertical(side);
  // The limit of the acceleration handles stands unless the side is a stop or an edge. Vertical
  // limits are scaled like the shown values: 20 with a leanScale of 1.5 reads 30.
  double most = Preferences::rampRange.max;
  if (EdgePadModel::isStop(side)) {
    most = (vertical ? Preferences::stopForward : Preferences::stopRight).range.max;
  } else if (EdgePadModel::isEdge(side)) {
    most = Preferences::padEdgeRange.max;
  }
  return vertical ? most * model_.leanScale : most;
}

void EdgePad::setFocusedHandleValue(double shownDegrees) {
  const Side side = focused_.value_or(Side::forward);
  // Far past any handle's range; the bound keeps the negation below in range too.
  constexpr double maxSteps = 1e6;
  const int steps = saturatingCast<int>(
      std::clamp(std::round(shownDegrees - focusedHandleValue()), -maxSteps, maxSteps));
  // The handles below and left of the centre grow the other way.
  const bool negative = side == Side::back || side == Side::left || side == Side::accBack ||
                        side == Side::accLeft || side == Side::stopBack || side == Side::stopLeft;
  // Turns growth of the shown value into a direction on the pad. Raising left from 12 to 15 gives
  // 3 steps and calls nudge(left, -3, 0), the same as three presses of the left arrow.
  const int signedSteps = negative ? -steps : steps;
  if (EdgePadModel::isVertical(side)) {
    model_.nudge(side, 0, signedSteps);
  } else {
    model_.nudge(side, signedSteps, 0);
  }
  changed();
}

QString EdgePad::valueSummary() const {
  // Forward and back values are multiplied by leanScale before they get here, while left, right
  // and sideways ones are not, as in focusedHandleMaximum().
  auto degrees = [](double v) { return QString::number(std::round(v)) + QStringLiteral("\u00B0"); };
  QString text =
      QStringLiteral("Forward %1, back %2, right %3, left %4")
          .arg(degrees(model_.forward * model_.leanScale), degrees(model_.back * model_.leanScale),
               degrees(model_.right), degrees(model_.left));
  if (!model_.wasd()) {
    text += QStringLiteral("; acceleration forward %1, back %2, sideways %3")
                .arg(degrees(model_.rampForward * model_.leanScale),
                     degrees(model_.rampBack * model_.leanScale), degrees(model_.rampTurn));
  }
  if (model_.stopGap) {
    text += QStringLiteral("; stops forward %1, back %2, right %3, left %4")
                .arg(degrees(model_.stopGap->forward * model_.leanScale),
                     degrees(model_.stopGap->back * model_.leanScale),
                     degrees(model_.stopGap->right), degrees(model_.stopGap->left));
  }
  // Uses the same readout and the same zero speed within the edges as liveKey(), so the spoken
  // text agrees with the one that is compared for the live picture.
  if (const auto& pose = model_.value()) {
    text += QStringLiteral("; now ") +
            QString::fromStdString(EdgePadModel::readout(
                *pose, model_.beyondEdges(*pose) ? model_.speed(pose->x, pose->y) : 0,
                model_.leanScale));
  }
  return text;
}

}  // namespace oskavel
