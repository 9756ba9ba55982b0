/*
 * Strokes a path into a small transparent image and softens it with a box blur. Each pass blurs
 * all rows and then all columns, which equals a square box but costs time in proportion to the
 * radius, not to its square.
 */
#include "settings/Glow.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

namespace oskavel {

namespace {

// One pass of a running box sum over a line of premultiplied pixels.
void blurLine(uint32_t* first, int count, ptrdiff_t step, int radius, std::vector<uint32_t>& copy) {
  copy.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    // The results overwrite the line, so the sums must read from an untouched copy. The caller's
    // vector is reused to save an allocation per line.
    copy[static_cast<size_t>(i)] = first[i * step];
  }
  const int window = 2 * radius + 1;
  for (int i = 0; i < count; ++i) {
    uint32_t sum[4] = {0, 0, 0, 0};
    for (int j = i - radius; j <= i + radius; ++j) {
      // Pixels beyond the ends count as transparent while the divisor stays the full window: with
      // radius 1, a channel of 90, 0, 0 becomes 30, 30, 0.
      if (j < 0 || j >= count) {
        continue;
      }
      const uint32_t p = copy[static_cast<size_t>(j)];
      for (int c = 0; c < 4; ++c) {
        sum[c] += (p >> (8 * c)) & 0xFF;
      }
    }
    uint32_t out = 0;
    for (int c = 0; c < 4; ++c) {
      out |= (sum[c] / static_cast<uint32_t>(window)) << (8 * c);
    }
    first[i * step] = out;
  }
}

}  // namespace

void Glow::blur(QImage& image, int radius, int passes) {
  std::vector<uint32_t> copy;
  const int w = image.width();
  const int h = image.height();
  const ptrdiff_t stride = image.bytesPerLine() / 4;
  auto* pixels = reinterpret_cast<uint32_t*>(image.bits());
  for (int pass = 0; pass < passes; ++pass) {
    for (int y = 0; y < h; ++y) {
      blurLine(pixels + y * stride, w, 1, radius, copy);
    }
    for (int x = 0; x < w; ++x) {
      blurLine(pixels + x, h, stride, radius, copy);
    }
  }
}

// A radius of 12 points gives 12 / 3 / 2 = 2 pixels per pass; tiny radii still blur by 1.
QImage Glow::of(const QPainterPath& path, const QColor& color, double width, double radius,
                QSizeF size) {
  QImage image(static_cast<int>(std::ceil(size.width() / Glow::pointsPerPixel)) + 1,
               static_cast<int>(std::ceil(size.height() / Glow::pointsPerPixel)) + 1,
               QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    // The inner scope ends the painter before blur touches the pixels directly.
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(1 / pointsPerPixel, 1 / pointsPerPixel);
    painter.strokePath(path, QPen(color, width));
  }
  // Two box passes come close to the bell of a shadow's blur.
  blur(image, std::max(1, static_cast<int>(std::lround(radius / pointsPerPixel / 2))), 2);
  return image;
}

}  // namespace oskavel
