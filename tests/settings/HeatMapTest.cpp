/*
 * Checks the picture that shows scroll speed over the pad, from the speed of one pose to the bytes
 * of a whole image. A slower formula written out here serves as the reference for both
 * HeatMap::speed and HeatMap::fill, which use approximate powers and so are compared with a small
 * tolerance. HeatMapKey carries everything the picture depends on, including its size, scale and
 * light or dark look.
 */
#include "settings/HeatMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace oskavel {
namespace {

// The pad's default values and ranges on a 420 x 260 view.
HeatMapKey padKey(double scale = 1, bool dark = false) {
  // The values are matched to fields by position, so a reordered field of the same type would
  // still compile and quietly change the tests.
  return {30, 22, 10, 10, 15, 15, 10, 2.5, 26.4, 59.4, 420, 260, scale, dark};
}

// The speed written out term by term, as a check on the faster pixel loop.
double referenceSpeed(const HeatMapKey& k, double x, double y, double ex, double ey) {
  // The lower limits keep the divisions below away from zero when an edge or a ramp is 0.
  const double p = std::max(1.0, k.shape);
  const double v = std::max(0.5, x >= 0 ? k.right : k.left);
  const double w = std::max(0.5, y >= 0 ? k.forward : k.back);
  const double ox = v + std::max(0.5, k.rampTurn);
  const double oy = w + std::max(0.5, y >= 0 ? k.rampForward : k.rampBack);
  const double inner =
      std::pow(std::pow(std::fabs(x) / v, p) + std::pow(std::fabs(y) / w, p), 1 / p);
  if (inner <= 1) {
    return 0;
  }
  const double outer =
      std::pow(std::pow(std::fabs(x) / ox, p) + std::pow(std::fabs(y) / oy, p), 1 / p);
  if (outer >= 1) {
    return 1;
  }
  // Share of the way from the edge curve to the curve of full speed along the ray through the
  // pose. At (0, 36) inner is 36 / 30 = 1.2 and outer 36 / 45 = 0.8, so t = 0.2 / 0.5 = 0.4.
  const double t = std::clamp((inner - 1) / (inner / outer - 1), 0.0, 1.0);
  const double ax = (x / ox) * (x / ox);
  const double ay = (y / oy) * (y / oy);
  // Blends the two exponents by direction: straight up gives ey alone, so with 2 the 0.4 above
  // becomes 0.16.
  const double kk = ax + ay > 0 ? (ex * ax + ey * ay) / (ax + ay) : 1;
  return std::pow(t, kk);
}

TEST(HeatMap, SpeedMatchesTheCurvesTermByTerm) {
  const HeatMapKey key = padKey();
  const std::array<std::pair<double, double>, 9> poses{
      {{0, 0}, {5, 20}, {0, 36}, {0, 44}, {12, 0}, {-15, -25}, {8, 33}, {-3, 40}, {20, 50}}};
  for (const auto& [x, y] : poses) {
    // Approximate powers, well within a byte of colour.
    EXPECT_NEAR(HeatMap::speed(key, x, y, 1, 2), referenceSpeed(key, x, y, 1, 2), 1e-3)
        << x << ", " << y;
  }
  EXPECT_EQ(HeatMap::speed(key, 5, 20, 1, 2), 0) << "inside the edge curve";
  EXPECT_EQ(HeatMap::speed(key, 0, 50, 1, 2), 1) << "beyond the curve of full speed";
}

TEST(HeatMap, PixelBytesAtFullSpeedAndInside) {
  const std::pair<bool, std::array<uint8_t, 4>> cases[] = {{false, {17, 39, 73, 76}},
                                                           {true, {27, 51, 86, 86}}};
  for (const auto& [dark, expected] : cases) {
    std::array<uint8_t, 4> out{};
    HeatMap::pixel(1, dark, out.data());
    EXPECT_EQ(out, expected) << (dark ? "dark" : "light");
    // The buffer still holds the bytes of full speed, so this also proves that zero speed writes
    // all four bytes.
    HeatMap::pixel(0, dark, out.data());
    EXPECT_EQ(out, (std::array<uint8_t, 4>{0, 0, 0, 0}));
  }
}

TEST(HeatMap, FillPaintsEveryPixelByItsPoseAtEitherScale) {
  for (double scale : {1.0, 2.0}) {
    for (bool dark : {false, true}) {
      // Equal turn edges mirror the right half; unequal ones are worked out in full.
      HeatMapKey key = padKey(scale, dark);
      // Gives the dark runs a left edge unlike the right one, so both ways of filling run at both
      // scales.
      if (dark) {
        key.left = 14;
      }
      const int w = key.pixelWidth();
      const int h = key.pixelHeight();
      ASSERT_EQ(w, static_cast<int>(420 * scale));
      ASSERT_EQ(h, static_cast<int>(260 * scale));
      // Filled with a value that is not clear, so a pixel left unpainted does not pass for speed
      // 0.
      std::vector<uint8_t> image(static_cast<size_t>(w * h * 4), 0xEE);
      HeatMap::fill(key, 1, 2, image.data(), w * 4);

      auto at = [&](int i, int j) {
        const uint8_t* p = &image[static_cast<size_t>((j * w + i) * 4)];
        return std::array<uint8_t, 4>{p[0], p[1], p[2], p[3]};
      };
      // The pixel's pose, as the map computes it: centre of the pixel, y up.
      auto expected = [&](int i, int j) {
        const double px = (i + 0.5) / scale;
        const double py = 260 - (j + 0.5) / scale;
        // The clamp gives the 8-point margin the colour of the pad's border. The first pixel, at x
        // = 0.5, would lie left of -rangeX and is taken as -rangeX.
        const double x = std::clamp(((px - 8) / 404 * 2 - 1) * key.rangeX, -key.rangeX, key.rangeX);
        const double y = std::clamp(((py - 8) / 244 * 2 - 1) * 59.4, -59.4, 59.4);
        std::array<uint8_t, 4> bytes{};
        HeatMap::pixel(referenceSpeed(key, x, y, 1, 2), dark, bytes.data());
        return bytes;
      };
      const int cx = w / 2;
      const int cy = h / 2;
      EXPECT_EQ(at(cx, cy), (std::array<uint8_t, 4>{0, 0, 0, 0})) << "the centre is clear";
      EXPECT_EQ(at(0, 0), expected(0, 0)) << "a corner is at full speed";
      EXPECT_EQ(at(0, 0)[3], dark ? 86 : 76);
      // Every pixel of a row through the ramp band and of two columns through it.
      for (int i = 0; i < w; ++i) {
        // A fifth down from the top is about 37.7 degrees forward, between the edge at 30 and full
        // speed at 45.
        const int j = static_cast<int>(h * 0.2);
        for (int c = 0; c < 4; ++c) {
          ASSERT_NEAR(at(i, j)[c], expected(i, j)[c], 1) << "column " << i << " scale " << scale;
        }
      }
      for (int j = 0; j < h; ++j) {
        // The two columns lie about 6.6 degrees left and right of the centre, inside the turn
        // edges, so each runs from clear to full speed and a wrong mirror would show.
        for (const int i : {static_cast<int>(w * 0.38), static_cast<int>(w * 0.62)}) {
          for (int c = 0; c < 4; ++c) {
            ASSERT_NEAR(at(i, j)[c], expected(i, j)[c], 1) << "row " << j << " scale " << scale;
          }
        }
      }
    }
  }
}

TEST(HeatMap, ATinyViewStillGetsOnePixel) {
  HeatMapKey key = padKey();
  // Both a fraction and a plain 0 must give a size of at least 1, so the image is never empty.
  key.width = 0.4;
  key.height = 0;
  EXPECT_EQ(key.pixelWidth(), 1);
  EXPECT_EQ(key.pixelHeight(), 1);
}

}  // namespace
}  // namespace oskavel
