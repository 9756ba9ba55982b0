/*
 * Turns the state of a scroll pad into painter calls, in a background, a still part and a live
 * part. Each entry point builds a short-lived Pass, which fixes the pad's rectangle, the flip to
 * y-down and the fonts, and places the labels when the input brings none. Points go from degrees
 * through the model's mapping to y-up view points, and are flipped as they reach the painter.
 * Drawing the live part and measuring where it goes share poseMarks(), markers() and waitingBox(),
 * so the measured region follows what is painted. The input's dot and width caches belong to the
 * caller and are refilled here.
 */
#include "settings/EdgePadPainter.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRegion>
#include <algorithm>
#include <array>
#include <cmath>

#include "settings/DegreeText.h"
#include "settings/Glow.h"
#include "settings/Superellipse.h"
#include "settings/ViewFlip.h"

namespace oskavel {

using Side = EdgePadModel::Side;

namespace {

// One drawing pass: the painter with the model's mapping and the view's flip.
class Pass {
 public:
  // Keeps references to the model and the input, and look_ points into the input, so both must
  // outlive the pass. The initialisers run in the order the fields are declared. The painter is
  // only stored here, so an inactive one will do for a pass that merely measures.
  Pass(QPainter& painter, const EdgePadModel& model, const EdgePadPainter::Input& input)
      : p_(painter),
        m_(model),
        in_(input),
        look_(input.look),
        flip_{input.bounds.height},
        r_(EdgePadModel::padRect(input.bounds)),
        fonts_(input.font) {
    if (!input.labels) {
      placed_ = EdgePadLabels::place(model, input.bounds, fonts_);
    }
  }

  // Everything but the live pose: the pad with its heat map, the drag highlight,
  // the ramp outline, the stop box or the range seen, the edge curve, the centre
  // mark, the handles and their labels.
  void still() {
    // begin() saves the painter and background() leaves the clip set to the pad's shape. That clip
    // holds for everything drawn below, until the restore at the end drops it.
    begin();
    background();
    if (in_.heatMap && !in_.heatMap->isNull()) {
      // The inner save keeps smooth scaling to the heat map alone; the curves and labels after it
      // are drawn without that hint.
      p_.save();
      p_.setRenderHint(QPainter::SmoothPixmapTransform);
      p_.drawImage(flip_.toWidget(in_.bounds), *in_.heatMap);
      p_.restore();
    }
    dragHighlight();
    if (!m_.wasd()) {
      // Each extent is an edge plus its ramp: a forward edge of 30 with a ramp of 15 puts the top
      // of this outline at 45 degrees.
      stroke(outline({m_.forward + m_.rampForward, m_.back + m_.rampBack, m_.right + m_.rampTurn,
                      m_.left + m_.rampTurn}),
             SettingsLook::faded(look_.blue, 0.4), 1, 2, 4);
    }
    // The stop box wins over the range seen, so the two are not drawn together. The range needs
    // both axes before it has an outline.
    if (m_.stopBox()) {
      stops();
    } else if (m_.seenX && m_.seenY) {
      const SeenRange x = *m_.seenX;
      const SeenRange y = *m_.seenY;
      // Low ends are negated because an outline takes positive extents. The floor of 0.5 keeps the
      // curve from collapsing on a side not yet visited: x from -12 to 0.2 gives 12 to the left
      // and 0.5 to the right.
      stroke(outline({std::max(0.5, y.hi), std::max(0.5, -y.lo), std::max(0.5, x.hi),
                      std::max(0.5, -x.lo)}),
             SettingsLook::faded(look_.secondary, 0.6), 1, 1, 3);
    }
    edgeCurve();
    circle(m_.toPoints(in_.bounds, {0, 0}), 3, Qt::NoBrush, QPen(look_.secondary, 1));
    if (!m_.wasd()) {
      rampHandles();
    }
    edgeHandles();
    p_.restore();
  }

  void backgroundOnly() {
    begin();
    background();
    p_.restore();
  }

  // The focus ring, the trail and the live pose.
  void live() {
    begin();
    // No background is drawn in this pass, so the clip to the pad's shape has to be set here.
    padClip();
    focusRing();
    trail();
    pose();
    p_.restore();
  }

  // Where live() draws, in widget points: a few rectangles, each a little wider than
  // what it holds (antialiased edges, dots placed on whole device pixels).
  QRegion liveArea() const {
    QRegion area;
    auto add = [&area](const QRectF& r) { area += r.adjusted(-2, -2, 2, 2).toAlignedRect(); };
    auto around = [](QPointF c, double half) {
      return QRectF(c.x() - half, c.y() - half, 2 * half, 2 * half);
    };
    if (in_.focused) {
      // The ring has radius 9 and a pen of 2, half of it outside, so it reaches 10 from the
      // anchor.
      add(around(at(anchor(*in_.focused)), 10));
    }
    const auto& poses = m_.trail();
    if (poses.size() >= 2) {
      QRectF trail;
      // The last pose gets no dot, just as in trail(), which draws poses 0 to count - 2. The first
      // union is with a null rectangle and simply yields the first dot's box.
      for (size_t k = 0; k + 1 < poses.size(); ++k) {
        trail |= around(at(m_.toPoints(in_.bounds, poses[k])), maxTrailRadius + 2);
      }
      add(trail);
    }
    if (const auto marks = poseMarks()) {
      // Must cover what pose() paints: the glow out to 2.6 radii past the edges, otherwise the
      // disc and the outer half of its 1.5 rim, 0.75. Changing a size there means changing it here
      // too, or moving the pose leaves traces behind.
      add(around(at(marks->c), marks->beyond ? 2.6 * marks->radius : marks->radius + 1));
      for (const auto& triangle : markers(marks->c)) {
        add(QPolygonF({at(triangle[0]), at(triangle[1]), at(triangle[2])}).boundingRect());
      }
      add(flip_.toWidget(marks->box));
    } else {
      add(flip_.toWidget(waitingBox()));
    }
    // Marks near a side can reach past the view, and that part of the region is cut off.
    return area & QRegion(flip_.toWidget(in_.bounds).toAlignedRect());
  }

 private:
  // An upper bound, 3.5: makeDots() takes the middle of each step, so its largest dot has q = 11.5
  // / 12 and a radius of about 3.42.
  static constexpr double maxTrailRadius = 2 * 1 + 1.5;  // the newest dot's

  // The live pose as it is drawn: its place, size and shade and its readout's box.
  struct PoseMarks {
    ViewPoint c;
    bool beyond = false;
    // Stays 0 while the pose is within the edges, which also gives the disc its smallest radius,
    // 6.5.
    double speed = 0;
    double radius = 0;
    QString readout;
    ViewRect box;
  };

  // Empty while the model has no pose; pose() and liveArea() then turn to the waiting text
  // instead.
  std::optional<PoseMarks> poseMarks() const {
    const auto& pose = m_.value();
    if (!pose) {
      return std::nullopt;
    }
    PoseMarks marks;
    marks.beyond = m_.beyondEdges(*pose);
    marks.speed = marks.beyond ? m_.speed(pose->x, pose->y) : 0;
    marks.c = m_.toPoints(in_.bounds, *pose);
    // A speed of 0.4 gives a radius of 8.5.
    marks.radius = 5 * marks.speed + 6.5;
    marks.readout = QString::fromStdString(EdgePadModel::readout(*pose, marks.speed, m_.leanScale));
    const QFontMetricsF metrics(fonts_.readout);
    // The extra 12 and 4 are margins of 6 at each end and 2 above and below, which readout()
    // relies on when it insets the text by 6 and 2.
    const double bw = readoutWidth(marks.readout, metrics) + 12;
    const double bh = metrics.height() + 4;
    marks.box = labels().readoutBox(in_.bounds, marks.c, marks.radius, bw, bh);
    return marks;
  }

  // Goes through the caller's cache when there is one. Painting and measuring the same pose then
  // shape the text once, and a later pass with equal text and font not at all.
  double readoutWidth(const QString& text, const QFontMetricsF& metrics) const {
    EdgePadPainter::ReadoutWidth* known = in_.readoutWidth;
    if (!known) {
      return metrics.horizontalAdvance(text);
    }
    const QString font = fonts_.readout.key();
    if (known->text != text || known->font != font) {
      *known = {text, font, metrics.horizontalAdvance(text)};
    }
    return known->width;
  }

  static QString waitingText() { return QStringLiteral("Waiting for Oskavel\u2026"); }

  // Measures the same string in the same font that pose() draws, so the box and the text agree.
  ViewRect waitingBox() const {
    const QFontMetricsF metrics(fonts_.waiting);
    return labels().waitingBox(in_.bounds, m_.toPoints(in_.bounds, {0, 0}),
                               metrics.horizontalAdvance(waitingText()), metrics.height());
  }

  QPointF at(ViewPoint v) const { return flip_.toWidget(v); }
  // One of the two is set: the constructor fills placed_ exactly when the input has no labels.
  const EdgePadLabels& labels() const { return in_.labels ? *in_.labels : *placed_; }
  ViewPoint anchor(Side side) const { return m_.anchor(in_.bounds, side); }

  // The curve is sampled in degrees and each sample is mapped on its own, so it agrees with
  // handles and poses placed by the same mapping. closeSubpath() joins the last sample to the
  // first.
  QPainterPath outline(const PadSides& extents) const {
    QPainterPath path;
    const auto points = superellipse(extents, m_.shape);
    for (size_t i = 0; i < points.size(); ++i) {
      const QPointF q = at(m_.toPoints(in_.bounds, points[i]));
      i == 0 ? path.moveTo(q) : path.lineTo(q);
    }
    path.closeSubpath();
    return path;
  }

  // A solid line, or one dashed `on` points, `off` points along the path. The dashes
  // are cut here and drawn as one batch of lines: many times faster than a dashed
  // pen, which matters for the range seen, redrawn whenever it grows.
  void stroke(const QPainterPath& path, const QColor& color, double width, double on = 0,
              double off = 0) {
    QPen pen(color, width);
    if (on <= 0) {
      p_.strokePath(path, pen);
      return;
    }
    // Qt's default square cap would lengthen a dash by half the pen's width at both ends: 2 on and
    // 4 off at width 1 would look like 3 and 3.
    pen.setCapStyle(Qt::FlatCap);
    QList<QLineF> dashes;
    for (const QPolygonF& polygon : path.toSubpathPolygons()) {
      // Carried over from one segment to the next, so a dash runs on around a vertex instead of
      // starting anew at each of the curve's many points.
      double phase = 0;  // distance into the current on-off period
      for (qsizetype i = 1; i < polygon.size(); ++i) {
        QPointF from = polygon[i - 1];
        const QPointF to = polygon[i];
        double left = QLineF(from, to).length();
        // Two equal points give a length of 0 and skip the loop, which keeps the division below
        // from being by zero.
        while (left > 0) {
          const bool drawing = phase < on;
          // Runs to the end of the segment or of the current dash or gap, whichever is nearer.
          // With 5 on, 3 off, phase 4 and 10 left, it draws 1, skips 3, and the phase wraps from 8
          // to 0.
          const double step = std::min(left, drawing ? on - phase : on + off - phase);
          const QPointF next = from + (to - from) * (step / QLineF(from, to).length());
          if (drawing) {
            dashes.append(QLineF(from, next));
          }
          phase = std::fmod(phase + step, on + off);
          left -= step;
          from = next;
        }
      }
    }
    p_.setPen(pen);
    p_.drawLines(dashes);
  }

  void circle(ViewPoint centre, double radius, const QBrush& fill, const QPen& pen) {
    p_.setPen(pen);
    p_.setBrush(fill);
    p_.drawEllipse(at(centre), radius, radius);
  }

  // Text with its lower-left corner at `origin` (y up).
  void text(const QString& s, ViewPoint origin, const QFont& font, const QColor& color) {
    // On the baseline, the descent above the lower edge.
    const QFontMetricsF metrics(font);
    p_.setFont(font);
    p_.setPen(color);
    // The painter's y runs down and text hangs on its baseline: in a view 200 high, an origin at y
    // 10 with a descent of 4 puts the baseline at 186.
    p_.drawText(QPointF(origin.x, flip_.height - origin.y - metrics.descent()), s);
  }

  // Each caller must end with a restore, which also takes back the clip, pen and brush set in
  // between.
  void begin() {
    p_.save();
    p_.setRenderHint(QPainter::Antialiasing);
  }

  QPainterPath padShape() const {
    QPainterPath pad;
    pad.addRoundedRect(flip_.toWidget(r_), 22, 22);
    return pad;
  }

  void padClip() { p_.setClipPath(padShape()); }

  void background() {
    const QPainterPath pad = padShape();
    if (in_.background && !in_.background->isNull()) {
      p_.save();
      // Source mode copies the image's pixels, alpha included, in place of blending them with what
      // was there. The restore puts the former mode back, and the clip is set after it because a
      // restore would drop it.
      p_.setCompositionMode(QPainter::CompositionMode_Source);
      p_.drawImage(flip_.toWidget(in_.bounds), *in_.background);
      p_.restore();
      p_.setClipPath(pad);
      return;
    }
    const QPointF centre = at({r_.midX(), r_.midY() + 0.1 * r_.height / 2});
    // The centre lies 5% of the height above the middle, so the lower corners are the farthest, at
    // half the width across and 1.1 half-heights down. The gradient ends exactly there.
    const double radius = std::hypot(r_.width / 2, r_.height / 2 * 1.1);
    QRadialGradient gradient(centre, radius);
    const float inner = look_.dark ? 0.18f : 0.965f;
    const float outer = look_.dark ? 0.12f : 0.9f;
    gradient.setColorAt(0, QColor::fromRgbF(inner, inner, inner));
    gradient.setColorAt(1, QColor::fromRgbF(outer, outer, outer));
    p_.fillPath(pad, gradient);
    p_.setClipPath(pad);
  }

  void dragHighlight() {
    if (const auto side = m_.dragging()) {
      circle(anchor(*side), 18, SettingsLook::faded(look_.blue, 0.12), Qt::NoPen);
    }
  }

  void stops() {
    const PadSides box = *m_.stopBox();
    // Two opposite corners are enough for the box. Left and back are stored as positive extents,
    // hence the minus signs.
    const ViewPoint lo = m_.toPoints(in_.bounds, {-box.left, -box.back});
    const ViewPoint hi = m_.toPoints(in_.bounds, {box.right, box.forward});
    QPainterPath rect;
    rect.addRect(flip_.toWidget({lo.x, lo.y, hi.x - lo.x, hi.y - lo.y}));
    stroke(rect, SettingsLook::faded(look_.secondary, 0.7), 1.5, 5, 3);

    for (Side side : EdgePadModel::stopSides) {
      QPainterPath square;
      square.addRoundedRect(flip_.toWidget(ViewRect::around(anchor(side), 10)), 2, 2);
      p_.fillPath(square, look_.handleFill);
      p_.strokePath(square, QPen(look_.secondary, 1.5));
    }
    for (const EdgePadLabels::Text& label : labels().stops) {
      text(label.text, {label.rect.x, label.rect.y}, fonts_.stop, look_.secondary);
    }
  }

  void edgeCurve() {
    const QPainterPath edge = outline({m_.forward, m_.back, m_.right, m_.left});
    // The accent's glow under the line, as its shadow (blur 6, opacity 0.8) gives.
    const QImage glow = Glow::of(edge, SettingsLook::faded(look_.blue, 0.8), 2, 6,
                                 QSizeF(in_.bounds.width, in_.bounds.height));
    // Scaled up only around the curve, where there is glow to show.
    const QRectF area = edge.boundingRect().adjusted(-12, -12, 12, 12) &
                        QRectF(0, 0, in_.bounds.width, in_.bounds.height);
    // The glow image is coarser or finer than the view by this factor, so the source rectangle is
    // the target divided by it: at 2 points per pixel, an area 40 points wide reads 20 pixels.
    const double perPixel = Glow::pointsPerPixel;
    p_.save();
    p_.setRenderHint(QPainter::SmoothPixmapTransform);
    p_.drawImage(area, glow,
                 QRectF(area.x() / perPixel, area.y() / perPixel, area.width() / perPixel,
                        area.height() / perPixel));
    p_.restore();
    stroke(edge, look_.blue, 2);
  }

  void rampHandles() {
    for (Side side : {Side::accForward, Side::accBack, Side::accRight, Side::accLeft}) {
      circle(anchor(side), 4.5, QColor(Qt::white), QPen(look_.ramp, 1.5));
    }
    if (const auto& label = labels().acceleration) {
      text(label->text, {label->rect.x, label->rect.y}, fonts_.acceleration, look_.ramp);
    }
  }

  void edgeHandles() {
    for (Side side : {Side::forward, Side::back, Side::right, Side::left}) {
      circle(anchor(side), 5, look_.handleFill, QPen(look_.blue, 2));
    }
    for (const EdgePadLabels::Edge& edge : labels().edges) {
      const ViewRect& b = edge.block;
      const double bw = b.width;
      // The value stands on the block's lower edge and the name above it, each centred by its own
      // width: a name 30 wide in a block of 40 starts 5 in.
      text(edge.name, {b.x + (bw - edge.nameWidth) / 2, b.y + edge.nameHeight}, fonts_.name,
           look_.secondary);
      text(edge.value, {b.x + (bw - edge.valueWidth) / 2, b.y}, fonts_.value,
           SettingsLook::faded(look_.label, 0.8));
    }
  }

  void focusRing() {
    if (in_.focused) {
      circle(anchor(*in_.focused), 9, Qt::NoBrush, QPen(in_.focusColor, 2));
    }
  }

  void trail() {
    const auto& poses = m_.trail();
    const size_t count = poses.size();
    if (count < 2 || !in_.trailDots) {
      return;
    }
    EdgePadPainter::TrailDots& dots = *in_.trailDots;
    const double ratio = p_.device()->devicePixelRatioF();
    const QColor color = look_.label;
    // The dots hold their colour and pixel scale baked in, so a change of look or a move to
    // another screen has them made again.
    if (dots.color != color.rgba() || dots.ratio != ratio) {
      makeDots(dots, color, ratio);
    }
    constexpr int steps = EdgePadPainter::TrailDots::steps;
    for (size_t k = 1; k < count; ++k) {
      const double q = static_cast<double>(k) / static_cast<double>(count);
      // q stays below 1, and older poses get the smaller, fainter dots. Of 90 poses, k = 45 gives
      // q = 0.5 and step 6.
      const QImage& dot = dots.images[static_cast<size_t>(std::min(steps - 1, int(q * steps)))];
      const QPointF c = at(m_.toPoints(in_.bounds, poses[k - 1]));
      const double half = dot.width() / ratio / 2;
      // On whole device pixels, so the copy needs no resampling.
      p_.drawImage(QPointF(std::round((c.x() - half) * ratio) / ratio,
                           std::round((c.y() - half) * ratio) / ratio),
                   dot);
    }
  }

  // Dot k of n has the radius 2q + 1.5 and the opacity 0.25q + 0.03, q = k / n;
  // each step stands for the ages around its middle.
  static void makeDots(EdgePadPainter::TrailDots& dots, const QColor& color, double ratio) {
    constexpr int steps = EdgePadPainter::TrailDots::steps;
    for (int step = 0; step < steps; ++step) {
      const double q = (step + 0.5) / steps;
      const double radius = 2 * q + 1.5;
      // Leaves a point around the dot for its soft edge, rounded up to whole pixels: the first
      // step at ratio 1 has radius 1.58 and needs 5.17, so 6.
      const int side = static_cast<int>(std::ceil((2 * radius + 2) * ratio));
      QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
      image.setDevicePixelRatio(ratio);
      // A new QImage has undefined pixels, so it must be cleared before the dot is painted on it.
      image.fill(Qt::transparent);
      QPainter painter(&image);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setPen(Qt::NoPen);
      painter.setBrush(SettingsLook::faded(color, 0.25 * q + 0.03));
      const double middle = side / ratio / 2;
      painter.drawEllipse(QPointF(middle, middle), radius, radius);
      // The painter has to let go of the image before it is moved into the cache.
      painter.end();
      dots.images[static_cast<size_t>(step)] = std::move(image);
    }
    dots.color = color.rgba();
    dots.ratio = ratio;
  }

  void pose() {
    const auto marks = poseMarks();
    if (!marks) {
      const ViewRect box = waitingBox();
      text(waitingText(), {box.x, box.y}, fonts_.waiting, look_.secondary);
      return;
    }
    const double s = marks->speed;
    QColor color = look_.label;
    if (marks->beyond) {
      // Past the edges the colour runs from green through yellow to orange: 0.25 is halfway to
      // yellow, 0.75 halfway from yellow to orange.
      color = s < 0.5 ? SettingsLook::blend(look_.green, look_.yellow, 2 * s)
                      : SettingsLook::blend(look_.yellow, look_.orange, 2 * (s - 0.5));
    }
    const ViewPoint c = marks->c;
    const double radius = marks->radius;
    if (marks->beyond) {
      QRadialGradient glow(at(c), 2.6 * radius);
      glow.setColorAt(0, SettingsLook::faded(color, 0.55));
      glow.setColorAt(1, SettingsLook::faded(color, 0));
      circle(c, 2.6 * radius, glow, Qt::NoPen);
    }
    const QColor rim = look_.dark ? QColor::fromRgbF(0.12f, 0.12f, 0.12f) : QColor(Qt::white);
    circle(c, radius, color, QPen(rim, 1.5));
    // circle() left the rim's pen and the disc's brush on the painter; without this the triangles
    // would be outlined too.
    p_.setPen(Qt::NoPen);
    p_.setBrush(SettingsLook::faded(look_.label, 0.45));
    for (const auto& t : markers(c)) {
      const QPointF points[3] = {at(t[0]), at(t[1]), at(t[2])};
      p_.drawPolygon(points, 3);
    }
    readout(*marks);
  }

  // The four small triangles on the pad's sides that point at the pose.
  std::array<std::array<ViewPoint, 3>, 4> markers(ViewPoint c) const {
    // Keeps the triangles off the rounded corners while the pose is near or past a side.
    // std::clamp needs its lower bound not above the upper, so the pad must be at least 28 points
    // wide and high.
    const double cx = std::clamp(c.x, r_.minX() + 14, r_.maxX() - 14);
    const double cy = std::clamp(c.y, r_.minY() + 14, r_.maxY() - 14);
    return {{{{{cx - 4, r_.minY()}, {cx + 4, r_.minY()}, {cx, r_.minY() + 6}}},
             {{{cx - 4, r_.maxY()}, {cx + 4, r_.maxY()}, {cx, r_.maxY() - 6}}},
             {{{r_.minX(), cy - 4}, {r_.minX(), cy + 4}, {r_.minX() + 6, cy}}},
             {{{r_.maxX(), cy - 4}, {r_.maxX(), cy + 4}, {r_.maxX() - 6, cy}}}}};
  }

  void readout(const PoseMarks& marks) {
    const QFontMetricsF metrics(fonts_.readout);
    const double bh = metrics.height() + 4;
    QPainterPath box;
    box.addRoundedRect(flip_.toWidget(marks.box), bh / 2, bh / 2);
    p_.fillPath(box, look_.dark ? QColor::fromRgbF(0.1f, 0.1f, 0.1f, 0.7f)
                                : QColor::fromRgbF(1, 1, 1, 0.8f));
    text(marks.readout, {marks.box.x + 6, marks.box.y + 2}, fonts_.readout, look_.label);
  }

  QPainter& p_;
  const EdgePadModel& m_;
  const EdgePadPainter::Input& in_;
  const SettingsLook& look_;
  const ViewFlip flip_;
  const ViewRect r_;
  const EdgePadLabels::Fonts fonts_;
  // Empty when the input brings its own labels; labels() chooses between them.
  std::optional<EdgePadLabels> placed_;
};

}  // namespace

void EdgePadPainter::paintBackground(QPainter& painter, const Input& input) {
  Input plain = input;
  // With an image set, background() would copy it rather than draw the shading this is meant to
  // produce.
  plain.background = nullptr;
  const EdgePadModel none;
  Pass(painter, none, plain).backgroundOnly();
}

void EdgePadPainter::paintStill(QPainter& painter, const EdgePadModel& model, const Input& input) {
  Pass(painter, model, input).still();
}

QRegion EdgePadPainter::paintLive(QPainter& painter, const EdgePadModel& model,
                                  const Input& input) {
  // One pass serves both drawing and measuring, so labels missing from the input are placed only
  // once.
  Pass pass(painter, model, input);
  pass.live();
  return pass.liveArea();
}

QRegion EdgePadPainter::liveArea(const EdgePadModel& model, const Input& input) {
  QPainter none;  // the pass only measures
  return Pass(none, model, input).liveArea();
}

}  // namespace oskavel
