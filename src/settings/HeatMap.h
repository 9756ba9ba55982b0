#pragma once

#include <cstdint>

namespace oskavel {

// Everything the pad's heat map of scroll speeds depends on; a new map is made
// whenever one of them changes, so it doubles as the cache key.
struct HeatMapKey {
  double forward = 0;
  double back = 0;
  double right = 0;
  double left = 0;
  double rampForward = 0;
  double rampBack = 0;
  double rampTurn = 0;
  double shape = 1;
  double rangeX = 1;
  double rangeY = 1;
  double width = 0;   // the view's bounds, in points
  double height = 0;  //
  double scale = 1;   // device pixels per point
  bool dark = false;
  bool operator==(const HeatMapKey&) const = default;

  int pixelWidth() const;
  int pixelHeight() const;
};

// The heat map of the pad: per pixel, how fast the pad scrolls at that pose, as the
// strength of a translucent blue. Pure; no widget needed.
struct HeatMap {
  // Padding of the pad rectangle inside the bounds.
  static constexpr double inset = 8;

  // The speed fraction f at a pose in degrees: 0 inside the edge curve, 1 beyond the
  // curve of full speed (edge plus ramp), and between them the share of the way
  // from one curve to the other along the ray from the centre, to the power of the
  // scroll axes' exponents blended by direction (ex sideways, ey up and down).
  static double speed(const HeatMapKey& key, double x, double y, double ex, double ey);
  // The premultiplied RGBA bytes of one pixel at speed f.
  static void pixel(double f, bool dark, uint8_t out[4]);

  // Fills a premultiplied RGBA8888 image of key.pixelWidth() x key.pixelHeight(),
  // rows from the top, `stride` bytes apart.
  static void fill(const HeatMapKey& key, double ex, double ey, uint8_t* rgba, int stride);
};

}  // namespace oskavel
