#pragma once

#include <algorithm>

namespace oskavel {

// A point of a custom view in its own coordinates, y growing upward (the origin at
// the bottom left). The widgets flip y once, when they paint and when they read the
// pointer.
struct ViewPoint {
  double x = 0;
  double y = 0;
  bool operator==(const ViewPoint&) const = default;
};

// A rectangle in the same coordinates: origin at its bottom-left corner.
struct ViewRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  double minX() const { return x; }
  double maxX() const { return x + width; }
  double minY() const { return y; }
  double maxY() const { return y + height; }
  double midX() const { return x + width / 2; }
  double midY() const { return y + height / 2; }

  // Inside or on the lower and left edges, as views test points.
  bool contains(ViewPoint p) const {
    return width > 0 && height > 0 && p.x >= minX() && p.x < maxX() && p.y >= minY() &&
           p.y < maxY();
  }
  ViewRect insetBy(double dx, double dy) const {
    return {x + dx, y + dy, width - 2 * dx, height - 2 * dy};
  }
  ViewRect united(const ViewRect& other) const {
    const double x0 = std::min(minX(), other.minX());
    const double y0 = std::min(minY(), other.minY());
    return {x0, y0, std::max(maxX(), other.maxX()) - x0, std::max(maxY(), other.maxY()) - y0};
  }
  // Whether the two share more than an edge.
  bool intersects(const ViewRect& other) const {
    return minX() < other.maxX() && other.minX() < maxX() && minY() < other.maxY() &&
           other.minY() < maxY();
  }
  // The square of `side` centred on `centre`.
  static ViewRect around(ViewPoint centre, double side) {
    return {centre.x - side / 2, centre.y - side / 2, side, side};
  }
  bool operator==(const ViewRect&) const = default;
};

}  // namespace oskavel
