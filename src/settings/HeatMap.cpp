#include "settings/HeatMap.h"

#include "settings/HeatMapMath.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

namespace oskavel {

namespace {

// The per-axis parts of the speed, which depend on one coordinate only: the pixel
// loop reuses them along a row and down a column.
struct AxisTerms {
  float inner = 0;  // (|v| / edge)^p
  float outer = 0;  // (|v| / (edge + ramp))^p
  float share = 0;  // (v / (edge + ramp))^2, the direction weight of the exponent
};

AxisTerms terms(double v, double edge, double ramp, double p) {
  const double e = std::max(0.5, edge);
  const double o = e + std::max(0.5, ramp);
  const double a = std::fabs(v);
  return {static_cast<float>(std::pow(a / e, p)), static_cast<float>(std::pow(a / o, p)),
          static_cast<float>((v / o) * (v / o))};
}

AxisTerms xTerms(const HeatMapKey& k, double x, double p) {
  return terms(x, x >= 0 ? k.right : k.left, k.rampTurn, p);
}

AxisTerms yTerms(const HeatMapKey& k, double y, double p) {
  return terms(y, y >= 0 ? k.forward : k.back, y >= 0 ? k.rampForward : k.rampBack, p);
}

// The sums the strength is made of: the terms of both axes, and the exponent k
// that blends the scroll axes' exponents by direction.
struct Sums {
  float inner;
  float outer;
  float k;
};

inline Sums sums(const AxisTerms& tx, const AxisTerms& ty, float ex, float ey) {
  const float weights = tx.share + ty.share;
  return {tx.inner + ty.inner, tx.outer + ty.outer,
          weights > 0 ? (ex * tx.share + ey * ty.share) / weights : 1.0f};
}

// One pixel's strength f^1.3, or -1 inside the edge curve.
float strength(const Sums& one, float invP) {
  using namespace heatmap_math;
  return heatmap_math::strength(splat(one.inner), splat(one.outer), splat(one.k), invP)[0];
}

inline void bytes(double a, bool dark, uint8_t out[4]) {
  const double r = dark ? 80 : 59;
  const double g = dark ? 150 : 130;
  const double b = dark ? 255 : 246;
  out[0] = static_cast<uint8_t>(std::min(255.0, r * a));
  out[1] = static_cast<uint8_t>(std::min(255.0, g * a));
  out[2] = static_cast<uint8_t>(std::min(255.0, b * a));
  out[3] = static_cast<uint8_t>(std::min(255.0, 255 * a));
}

double maxStrength(bool dark) {
  return dark ? 0.34 : 0.3;
}

}  // namespace

int HeatMapKey::pixelWidth() const {
  return std::max(1, static_cast<int>(width * scale));
}

int HeatMapKey::pixelHeight() const {
  return std::max(1, static_cast<int>(height * scale));
}

double HeatMap::speed(const HeatMapKey& key, double x, double y, double ex, double ey) {
  const double p = std::max(1.0, key.shape);
  const double s = strength(
      sums(xTerms(key, x, p), yTerms(key, y, p), static_cast<float>(ex), static_cast<float>(ey)),
      static_cast<float>(1 / p));
  return s < 0 ? 0 : std::pow(s, 1 / 1.3);
}

void HeatMap::pixel(double f, bool dark, uint8_t out[4]) {
  if (f <= 0) {
    std::memset(out, 0, 4);
    return;
  }
  bytes(maxStrength(dark) * std::pow(f, 1.3), dark, out);
}

void HeatMap::fill(const HeatMapKey& key, double ex, double ey, uint8_t* rgba, int stride) {
  using heatmap_math::Floats;
  using heatmap_math::Ints;
  using heatmap_math::select;
  using heatmap_math::splat;
  const int w = key.pixelWidth();
  const int h = key.pixelHeight();
  const double p = std::max(1.0, key.shape);
  const float invP = static_cast<float>(1 / p);
  const double padWidth = key.width - 2 * inset;
  const double padHeight = key.height - 2 * inset;

  // With equal turn edges and a whole number of pixels across, the right half
  // mirrors the left: each row is worked out to its middle and copied over.
  const bool mirrored = key.right == key.left && w == key.width * key.scale;
  const int computed = mirrored ? (w + 1) / 2 : w;
  const size_t lanes = (static_cast<size_t>(computed) + 3) / 4 * 4;

  // The columns' terms (pixel centres in points, y up, then degrees clamped to the
  // range), kept apart so four columns load at once.
  std::vector<float> colInner(lanes, 0), colOuter(lanes, 0), colShare(lanes, 0);
  for (size_t i = 0; i < static_cast<size_t>(computed); ++i) {
    const double px = (static_cast<double>(i) + 0.5) / key.scale;
    const double x = ((px - inset) / padWidth * 2 - 1) * key.rangeX;
    const AxisTerms t = xTerms(key, std::clamp(x, -key.rangeX, key.rangeX), p);
    colInner[i] = t.inner;
    colOuter[i] = t.outer;
    colShare[i] = t.share;
  }
  const Floats red = splat(key.dark ? 80.0f : 59.0f);
  const Floats green = splat(key.dark ? 150.0f : 130.0f);
  const Floats blue = splat(key.dark ? 255.0f : 246.0f);
  const float most = static_cast<float>(maxStrength(key.dark));
  const float fx = static_cast<float>(ex);
  const float fy = static_cast<float>(ey);

  std::vector<uint32_t> pixels(lanes);
  for (int j = 0; j < h; ++j) {
    const double py = key.height - (j + 0.5) / key.scale;
    const double y = ((py - inset) / padHeight * 2 - 1) * key.rangeY;
    const AxisTerms row = yTerms(key, std::clamp(y, -key.rangeY, key.rangeY), p);
    for (size_t i = 0; i < lanes; i += 4) {
      Floats inner, outer, share;
      std::memcpy(&inner, &colInner[i], sizeof inner);
      std::memcpy(&outer, &colOuter[i], sizeof outer);
      std::memcpy(&share, &colShare[i], sizeof share);
      const Floats weights = share + row.share;
      const Ints weighted = weights > 0.0f;
      const Floats k =
          select(weighted, (fx * share + fy * row.share) / select(weighted, weights, splat(1.0f)),
                 splat(1.0f));
      const Floats s = heatmap_math::strength(inner + row.inner, outer + row.outer, k, invP);
      // Inside the edge curve s is -1: no colour at all.
      const Floats a = most * select(s < 0.0f, splat(0.0f), s);
      const Ints r = __builtin_convertvector(red * a, Ints);
      const Ints g = __builtin_convertvector(green * a, Ints);
      const Ints b = __builtin_convertvector(blue * a, Ints);
      const Ints alpha = __builtin_convertvector(255.0f * a, Ints);
      // Bytes R, G, B, A in memory order (premultiplied RGBA8888, little endian).
      const Ints packed = r | (g << 8) | (b << 16) | (alpha << 24);
      std::memcpy(&pixels[i], &packed, sizeof packed);
    }
    uint8_t* line = rgba + static_cast<std::ptrdiff_t>(j) * stride;
    std::memcpy(line, pixels.data(), static_cast<size_t>(computed) * 4);
    for (int i = computed; i < w; ++i) {
      std::memcpy(line + 4 * i, line + 4 * (w - 1 - i), 4);
    }
  }
}

}  // namespace oskavel
