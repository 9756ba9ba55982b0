#pragma once

#include <QFont>
#include <QString>
#include <optional>
#include <vector>

#include "settings/EdgePadModel.h"

namespace oskavel {

// Where the scroll pad's texts go, in its y-up points: each edge's name over its
// value, "Acceleration" by the ramp ring, the WASD stop gaps, and the live readout or
// "Waiting for Oskavel…". A text takes the first of its places (beside its handle,
// away from the centre first) that stays inside the pad and clear of every handle and
// of the texts placed before it; where none is clear it keeps the first. So at the
// usual values nothing covers anything else, and at odd ones the pad still reads.
struct EdgePadLabels {
  // The pad's faces, from the window's font.
  struct Fonts {
    explicit Fonts(const QFont& base);
    QFont name;          // small, regular
    QFont value;         // small, medium
    QFont acceleration;  // small, medium
    QFont stop;          // a point below small, medium
    QFont readout;       // as the stops
    QFont waiting;       // small, regular
  };

  struct Edge {
    EdgePadModel::Side side;
    QString name;
    QString value;
    ViewRect block;  // the name over the value, each centred in it
    double nameWidth = 0;
    double valueWidth = 0;
    double nameHeight = 0;
  };
  struct Text {
    QString text;
    ViewRect rect;  // its lower-left corner is where it is drawn
  };

  std::vector<Edge> edges;           // forward, back, right, left
  std::optional<Text> acceleration;  // unless WASD
  std::vector<Text> stops;           // forward, back, right, left, with stop gaps
  std::vector<ViewRect> handles;     // every handle as drawn, the centre mark too

  static EdgePadLabels place(const EdgePadModel& model, const ViewRect& bounds, const Fonts& fonts);

  // The live readout's box, `width` × `height`, for a dot of `radius` at `dot`: up
  // and to the right of it, or the first corner or side that is clear.
  ViewRect readoutBox(const ViewRect& bounds, ViewPoint dot, double radius, double width,
                      double height) const;
  // "Waiting for Oskavel…", `width` × `height`, under the centre `centre`, or over it.
  ViewRect waitingBox(const ViewRect& bounds, ViewPoint centre, double width, double height) const;

  // Every text placed, edges first.
  std::vector<ViewRect> texts() const;

  // The room kept between a text and a handle or another text.
  static constexpr double clearance = 2;
};

}  // namespace oskavel
