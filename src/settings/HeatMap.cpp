#include "settings/HeatMap.h"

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
  double inner = 0;  // (|v| / edge)^p
  double outer = 0;  // (|v| / (edge + ramp))^p
  double share = 0;  // (v / (edge + ramp))^2, the direction weight of the exponent
};

AxisTerms terms(double v, double edge, double ramp, double p) {
  const double e = std::max(0.5, edge);
  const double o = e + std::max(0.5, ramp);
  const double a = std::fabs(v);
  return {std::pow(a / e, p), std::pow(a / o, p), (v / o) * (v / o)};
}

AxisTerms xTerms(const HeatMapKey& k, double x, double p) {
  return terms(x, x >= 0 ? k.right : k.left, k.rampTurn, p);
}

AxisTerms yTerms(const HeatMapKey& k, double y, double p) {
  return terms(y, y >= 0 ? k.forward : k.back, y >= 0 ? k.rampForward : k.rampBack, p);
}

// f^1.3 (the strength) from the two axes' terms, or -1 inside the edge curve.
double strength(const AxisTerms& tx, const AxisTerms& ty, double p, double ex, double ey) {
  const double sumInner = tx.inner + ty.inner;
  if (sumInner <= 1) {
    return -1;
  }
  const double sumOuter = tx.outer + ty.outer;
  if (sumOuter >= 1) {
    return 1;
  }
  const double inner = std::pow(sumInner, 1 / p);
  const double ratio = std::pow(sumInner / sumOuter, 1 / p);  // inner / outer, above 1
  const double t = std::clamp((inner - 1) / (ratio - 1), 0.0, 1.0);
  const double weights = tx.share + ty.share;
  const double k = weights > 0 ? (ex * tx.share + ey * ty.share) / weights : 1;
  return std::pow(t, 1.3 * k);
}

void bytes(double a, bool dark, uint8_t out[4]) {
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
  const double s = strength(xTerms(key, x, p), yTerms(key, y, p), p, ex, ey);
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
  const int w = key.pixelWidth();
  const int h = key.pixelHeight();
  const double p = std::max(1.0, key.shape);
  const double padX = inset;
  const double padY = inset;
  const double padWidth = key.width - 2 * inset;
  const double padHeight = key.height - 2 * inset;

  // Pixel centres in points (y up), then in degrees clamped to the ranges.
  std::vector<AxisTerms> columns(static_cast<size_t>(w));
  for (int i = 0; i < w; ++i) {
    const double px = (i + 0.5) / key.scale;
    const double x = ((px - padX) / padWidth * 2 - 1) * key.rangeX;
    columns[static_cast<size_t>(i)] = xTerms(key, std::clamp(x, -key.rangeX, key.rangeX), p);
  }
  uint8_t full[4];
  bytes(maxStrength(key.dark), key.dark, full);

  for (int j = 0; j < h; ++j) {
    const double py = key.height - (j + 0.5) / key.scale;
    const double y = ((py - padY) / padHeight * 2 - 1) * key.rangeY;
    const AxisTerms row = yTerms(key, std::clamp(y, -key.rangeY, key.rangeY), p);
    uint8_t* out = rgba + static_cast<std::ptrdiff_t>(j) * stride;
    for (int i = 0; i < w; ++i, out += 4) {
      const double s = strength(columns[static_cast<size_t>(i)], row, p, ex, ey);
      if (s < 0) {
        std::memset(out, 0, 4);
      } else if (s >= 1) {
        std::memcpy(out, full, 4);
      } else {
        bytes(maxStrength(key.dark) * s, key.dark, out);
      }
    }
  }
}

}  // namespace oskavel
