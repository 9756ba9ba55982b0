/*
 * Lays out the scroll pad's texts as rectangles in y-up points, without drawing them. place()
 * first collects the rectangles of the handles, then sets the edge texts, the acceleration text
 * and the stop gaps one after another through a Placer, which remembers what is already taken.
 * Because of that, the order of placement is an order of priority: an earlier text gets its
 * preferred spot and a later one moves aside. readoutBox() and waitingBox() run on the finished
 * result and search around the stored handles and texts, but add nothing to them, so they can be
 * asked again for every pose.
 */
#include "settings/EdgePadLabels.h"

#include <QFontMetricsF>
#include <algorithm>
#include <initializer_list>

#include "settings/DegreeText.h"
#include "ui/SettingsLook.h"

namespace oskavel {

using Side = EdgePadModel::Side;

namespace {

// A font set in pixels has a point size of -1 in Qt; it then keeps its size and only the weight
// changes.
QFont sized(QFont font, double delta, QFont::Weight weight) {
  if (font.pointSizeF() > 0) {
    font.setPointSizeF(font.pointSizeF() + delta);
  }
  font.setWeight(weight);
  return font;
}

// Where a text's lower-left corner may go: `margin` inside the pad rectangle, so that
// all of it shows.
struct Room {
  double minX, maxX, minY, maxY;

  // The limits apply to the lower-left corner, so the text's own size comes off the far sides. In
  // a pad from 0 to 200 with a margin of 6, a text 40 wide may start between 6 and 154, where it
  // ends at 194.
  Room(const ViewRect& pad, double marginX, double marginY, double w, double h)
      : minX(pad.minX() + marginX),
        maxX(pad.maxX() - w - marginX),
        minY(pad.minY() + marginY),
        maxY(pad.maxY() - h - marginY) {}

  // Pushed inside; where the text is wider than the room, its far side wins.
  ViewPoint clamp(ViewPoint o) const {
    // The order of max and min matters once minX exceeds maxX. A text 220 wide in that same pad
    // gives a maxX of -26: the result is -26, so its right end stays at 194 and its left end
    // overflows. std::clamp would be undefined with such limits.
    return {std::min(std::max(o.x, minX), maxX), std::min(std::max(o.y, minY), maxY)};
  }
};

// Texts placed one after another, each clear of the handles and of those before it.
class Placer {
 public:
  explicit Placer(std::vector<ViewRect> taken) : taken_(std::move(taken)) {}

  // The taken rectangles are grown rather than r, so the clearance counts once between two
  // neighbours.
  bool clear(const ViewRect& r) const {
    const double c = EdgePadLabels::clearance;
    return std::none_of(taken_.begin(), taken_.end(),
                        [&](const ViewRect& t) { return r.intersects(t.insetBy(-c, -c)); });
  }

  // The first of `origins` whose text fits the room as it is and is clear; else the
  // first that is clear once pushed into the room; else the first, pushed in.
  ViewRect pick(std::initializer_list<ViewPoint> origins, double w, double h,
                const Room& room) const {
    for (ViewPoint origin : origins) {
      const ViewRect r{origin.x, origin.y, w, h};
      // Exact comparison works here because clamp() hands back the same doubles when nothing had
      // to be pushed. An unpushed place later in the list therefore beats an earlier one that
      // would need pushing.
      if (room.clamp(origin) == origin && clear(r)) {
        return r;
      }
    }
    std::optional<ViewRect> first;
    for (ViewPoint origin : origins) {
      const ViewPoint o = room.clamp(origin);
      const ViewRect r{o.x, o.y, w, h};
      if (clear(r)) {
        return r;
      }
      // Remembers the first origin after pushing, as the fallback when every place is blocked;
      // that fallback may overlap something. An empty list of origins ends in an empty rectangle.
      if (!first) {
        first = r;
      }
    }
    return first.value_or(ViewRect{});
  }

  ViewRect place(std::initializer_list<ViewPoint> origins, double w, double h, const Room& room) {
    const ViewRect r = pick(origins, w, h, room);
    // The result is recorded even when it is the overlapping fallback, so that later texts still
    // avoid it.
    taken_.push_back(r);
    return r;
  }

 private:
  std::vector<ViewRect> taken_;
};

// The handles as they are drawn, with their rims: edges 10 across with a rim of 2,
// ramps 9 with 1.5, stop squares 10 with 1.5, the centre mark 6 with 1.
std::vector<ViewRect> handleRects(const EdgePadModel& m, const ViewRect& bounds) {
  std::vector<ViewRect> rects;
  for (Side side : m.handles()) {
    // A rim is centred on the outline, so half of it lies outside on each side: 10 plus a rim of
    // 1.5 gives 11.5 across, 10 plus 2 gives 12, and 9 plus 1.5 gives 10.5.
    const double across = EdgePadModel::isStop(side)   ? 11.5
                          : EdgePadModel::isEdge(side) ? 12
                                                       : 10.5;
    rects.push_back(ViewRect::around(m.anchor(bounds, side), across));
  }
  // The centre mark is no handle and can't be dragged, but the texts must keep off it too.
  rects.push_back(ViewRect::around(m.toPoints(bounds, {0, 0}), 7));
  return rects;
}

}  // namespace

EdgePadLabels::Fonts::Fonts(const QFont& base) {
  const QFont small = SettingsLook::smallFont(base);
  name = sized(small, 0, QFont::Normal);
  value = sized(small, 0, QFont::Medium);
  acceleration = sized(small, 0, QFont::Medium);
  stop = sized(small, -1, QFont::Medium);
  readout = sized(small, -1, QFont::Medium);
  waiting = small;
}

EdgePadLabels EdgePadLabels::place(const EdgePadModel& m, const ViewRect& bounds,
                                   const Fonts& fonts) {
  EdgePadLabels labels;
  labels.handles = handleRects(m, bounds);
  Placer placer(labels.handles);
  const ViewRect pad = EdgePadModel::padRect(bounds);

  // The edges first: beside the handle away from the centre as long as no ramp
  // handle sits there, else just inside the edge curve, else to a side.
  const QFontMetricsF names(fonts.name);
  const QFontMetricsF values(fonts.value);
  const double nh = names.height();
  // Lean values are shown multiplied by leanScale and turn values as they are: a forward edge of
  // 30 at a scale of 0.5 reads 15. The row order also decides which edge text chooses first.
  const std::tuple<Side, const char*, double> edges[] = {
      {Side::forward, "Forward", m.forward * m.leanScale},
      {Side::back, "Back", m.back * m.leanScale},
      {Side::right, "Right", m.right},
      {Side::left, "Left", m.left}};
  for (const auto& [side, name, value] : edges) {
    Edge edge{
        side, QString::fromUtf8(name), QString::fromStdString(DegreeText::whole(value)), {}, 0, 0,
        nh};
    edge.nameWidth = names.horizontalAdvance(edge.name);
    edge.valueWidth = values.horizontalAdvance(edge.value);
    const double bw = std::max(edge.nameWidth, edge.valueWidth);
    // Both lines use the height of the name's font, and the block is as wide as the wider line.
    const double bh = 2 * nh;
    const ViewPoint a = m.anchor(bounds, side);
    // The distance of 9 exceeds half the drawn edge handle plus the clearance, 6 + 2, so an
    // unpushed text never collides with its own handle. Since y points up, the block's lower side
    // goes at a.y + 9 here, while below has to subtract the block's height as well.
    const ViewPoint above{a.x - bw / 2, a.y + 9};
    const ViewPoint below{a.x - bw / 2, a.y - 9 - bh};
    // The block is two lines high, so starting one line below the handle's centre centres it
    // vertically.
    const ViewPoint rightOf{a.x + 11, a.y - nh};
    const ViewPoint leftOf{a.x - 11 - bw, a.y - nh};
    const Room room(pad, 6, 4, bw, bh);
    switch (side) {
      case Side::forward:
        edge.block = placer.place({above, below, rightOf, leftOf}, bw, bh, room);
        break;
      case Side::back:
        edge.block = placer.place({below, above, rightOf, leftOf}, bw, bh, room);
        break;
      case Side::right:
        edge.block = placer.place({rightOf, leftOf, above, below}, bw, bh, room);
        break;
      default:
        edge.block = placer.place({leftOf, rightOf, above, below}, bw, bh, room);
        break;
    }
    labels.edges.push_back(edge);
  }

  // The text belongs to the ramp handles, which are not offered in WASD mode. The right ramp is
  // tried below and above before the left one.
  if (!m.wasd()) {
    const QFontMetricsF metrics(fonts.acceleration);
    const QString text = QStringLiteral("Acceleration");
    const double w = metrics.horizontalAdvance(text);
    const double h = metrics.height();
    const ViewPoint r = m.anchor(bounds, Side::accRight);
    const ViewPoint l = m.anchor(bounds, Side::accLeft);
    labels.acceleration = Text{text, placer.place({{r.x - w / 2, r.y - h - 10},
                                                   {r.x - w / 2, r.y + 10},
                                                   {l.x - w / 2, l.y - h - 10},
                                                   {l.x - w / 2, l.y + 10}},
                                                  w, h, Room(pad, 6, 4, w, h))};
  }

  if (m.stopBox()) {
    const QFontMetricsF metrics(fonts.stop);
    const double h = metrics.height();
    // Relies on stopBox() having a value only while stopGap is set.
    const PadSides gap = *m.stopGap;
    const std::pair<Side, double> stops[] = {{Side::stopForward, gap.forward * m.leanScale},
                                             {Side::stopBack, gap.back * m.leanScale},
                                             {Side::stopRight, gap.right},
                                             {Side::stopLeft, gap.left}};
    for (const auto& [side, value] : stops) {
      // The plus sign marks a distance beyond the edge, not an angle from the centre. A forward
      // gap of 6 at a scale of 0.5 shows as 3.
      const QString text = QString::fromStdString("+" + DegreeText::whole(value));
      const double w = metrics.horizontalAdvance(text);
      const ViewPoint a = m.anchor(bounds, side);
      const Room room(pad, 4, 4, w, h);
      // The sideways 9 alone clears the stop square, whose half width and clearance make 7.75, so
      // the text can sit just 3 above the handle's centre.
      const ViewPoint upRight{a.x + 9, a.y + 3};
      const ViewPoint upLeft{a.x - 9 - w, a.y + 3};
      const ViewPoint downRight{a.x + 9, a.y - h - 3};
      const ViewPoint downLeft{a.x - 9 - w, a.y - h - 3};
      const ViewPoint right{a.x + 9, a.y - h / 2};
      const ViewPoint left{a.x - 9 - w, a.y - h / 2};
      const ViewPoint over{a.x - w / 2, a.y + 9};
      const ViewPoint under{a.x - w / 2, a.y - h - 9};
      ViewRect rect;
      switch (side) {
        case Side::stopForward:
          rect = placer.place({upRight, upLeft, downRight, downLeft}, w, h, room);
          break;
        case Side::stopBack:
          rect = placer.place({downRight, downLeft, upRight, upLeft}, w, h, room);
          break;
        case Side::stopRight:
          rect = placer.place({right, left, over, under}, w, h, room);
          break;
        default:
          rect = placer.place({left, right, over, under}, w, h, room);
          break;
      }
      labels.stops.push_back({text, rect});
    }
  }
  return labels;
}

ViewRect EdgePadLabels::readoutBox(const ViewRect& bounds, ViewPoint c, double radius, double bw,
                                   double bh) const {
  const ViewRect pad = EdgePadModel::padRect(bounds);
  // Up and to the right of the dot, turned back at the right and top sides.
  ViewPoint first{c.x + radius + 8, c.y + radius - 2};
  // With the pad's right side at 300, a dot at 280 of radius 5 and a box 60 wide, the box would
  // run from 293 to 353, so it turns to the left and starts at 207.
  if (first.x + bw > pad.maxX() - 4) {
    first.x = c.x - radius - 8 - bw;
  }
  if (first.y + bh > pad.maxY() - 4) {
    first.y = c.y - radius + 2 - bh;
  }
  // Turning back can overshoot the opposite side in a small pad, so the lower and left limits are
  // applied last.
  first.x = std::max(first.x, pad.minX() + 4);
  first.y = std::max(first.y, pad.minY() + 4);
  std::vector<ViewRect> taken = handles;
  for (const ViewRect& text : texts()) {
    taken.push_back(text);
  }
  const double left = c.x - radius - 8 - bw;
  const double right = c.x + radius + 8;
  const double up = c.y + radius - 2;
  const double down = c.y - radius + 2 - bh;
  // The turned corner leads the list and so is also the fallback; the plain corners repeat it at
  // times, which only costs a second test. The dot itself is not among the taken rectangles: the
  // offsets built from its radius are what hold the box away from it.
  return Placer(std::move(taken))
      .pick({first,
             {left, up},
             {right, down},
             {left, down},
             {right, c.y - bh / 2},
             {left, c.y - bh / 2},
             {c.x - bw / 2, c.y + radius + 6},
             {c.x - bw / 2, c.y - radius - 6 - bh}},
            bw, bh, Room(pad, 4, 4, bw, bh));
}

ViewRect EdgePadLabels::waitingBox(const ViewRect& bounds, ViewPoint c, double w, double h) const {
  std::vector<ViewRect> taken = handles;
  for (const ViewRect& text : texts()) {
    taken.push_back(text);
  }
  // The gap of 8 leaves the centre mark free, which needs 3.5 for its half width and 2 for the
  // clearance.
  return Placer(std::move(taken))
      .pick({{c.x - w / 2, c.y - h - 8}, {c.x - w / 2, c.y + 8}}, w, h,
            Room(EdgePadModel::padRect(bounds), 4, 4, w, h));
}

// The live readout and the waiting text are not part of the list, so neither can block itself on
// the next call.
std::vector<ViewRect> EdgePadLabels::texts() const {
  std::vector<ViewRect> rects;
  for (const Edge& edge : edges) {
    rects.push_back(edge.block);
  }
  if (acceleration) {
    rects.push_back(acceleration->rect);
  }
  for (const Text& stop : stops) {
    rects.push_back(stop.rect);
  }
  return rects;
}

}  // namespace oskavel
