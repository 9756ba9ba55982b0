/*
 * Tests the mark both as a vector path and as a drawn image. The path is checked by its bounds and
 * by single points that must lie inside or outside the stroke. The image is checked by its size
 * and by the outermost columns that hold ink.
 */
#include "app/OskavelMark.h"

#include <gtest/gtest.h>

namespace oskavel {
namespace {

TEST(OskavelMark, StrokedPathFillsItsBounds) {
  const QRectF stroked = OskavelMark::strokedPath().boundingRect();
  const QRectF bounds = OskavelMark::bounds();
  EXPECT_NEAR(stroked.left(), bounds.left(), 1.0);
  EXPECT_NEAR(stroked.top(), bounds.top(), 1.0);
  EXPECT_NEAR(stroked.right(), bounds.right(), 1.0);
  EXPECT_NEAR(stroked.bottom(), bounds.bottom(), 1.0);
}

TEST(OskavelMark, ShellsCurveAroundTheirCornersAndTheSeatSags) {
  const QPainterPath path = OskavelMark::path();
  // The tangent arcs round the shells off well inside their sharp corners.
  EXPECT_FALSE(OskavelMark::strokedPath().contains(QPointF(147, 132)));
  EXPECT_FALSE(OskavelMark::strokedPath().contains(QPointF(152, 132)));
  EXPECT_TRUE(OskavelMark::strokedPath().contains(QPointF(81.5, 68)));
  EXPECT_TRUE(OskavelMark::strokedPath().contains(QPointF(199, 178)));
  // The seat's lowest point lies on the circle below its centre.
  const QRectF seat = path.boundingRect();
  // The circle's centre is at y = 143.52 and its radius is 87.6, so the lowest point is near
  // 231.12. The last check tries the top of the same circle, near 55.92, which must be empty
  // because the seat is an arc and not a full ring.
  EXPECT_NEAR(seat.bottom(), 143.52348225664042 + 87.6, 0.5);
  EXPECT_TRUE(OskavelMark::strokedPath().contains(QPointF(149.5, 143.52 + 87.6)));
  EXPECT_FALSE(OskavelMark::strokedPath().contains(QPointF(149.5, 143.52 - 87.6)));
}

TEST(OskavelMark, ImageSizeFollowsHeightAndMargin) {
  // The margin is added on both sides: 18 + 2 * 2 = 22 high, and a mark 16 wide becomes 20.
  EXPECT_EQ(OskavelMark::imageSize(18, 2), QSize(20, 22));
  const QImage image = OskavelMark::templateImage(18, 2);
  EXPECT_EQ(image.size(), QSize(20, 22));
  // A scale of 2 doubles the pixels but not the size in layout units, so the image takes up the
  // same space on screen.
  const QImage sharp = OskavelMark::templateImage(18, 2, {}, Qt::black, 2);
  EXPECT_EQ(sharp.size(), QSize(40, 44));
  EXPECT_EQ(sharp.deviceIndependentSize(), QSizeF(20, 22));
}

int inkColumns(const QImage& image, bool left) {
  // The first column (from the chosen side) holding any ink.
  for (int i = 0; i < image.width(); ++i) {
    const int x = left ? i : image.width() - 1 - i;
    for (int y = 0; y < image.height(); ++y) {
      // Any alpha above zero counts, so a faint, smoothed edge is ink too. An image without ink
      // gives -1.
      if (qAlpha(image.pixel(x, y)) > 0) {
        return x;
      }
    }
  }
  return -1;
}

TEST(OskavelMark, DrawsInkInsideTheMarginAndMovesWithTheOffset) {
  const QImage rest = OskavelMark::templateImage(18, 2);
  const int left = inkColumns(rest, true);
  const int right = inkColumns(rest, false);
  ASSERT_GE(left, 0);
  EXPECT_GE(left, 1);
  // With a width of 20, ink may reach column 18, so the outermost column stays blank on this side
  // as on the left.
  EXPECT_LE(right, rest.width() - 2);
  const QImage nudged = OskavelMark::templateImage(18, 2, QPointF(2, 0));
  // At scale 1, an offset of 2 moves the ink by exactly two columns.
  EXPECT_EQ(inkColumns(nudged, true), left + 2);
}

}  // namespace
}  // namespace oskavel
