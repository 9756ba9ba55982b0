/*
 * Checks the mark's geometry, its rendered images and the choice of ink, mostly by reading pixels
 * back. Small helpers reduce a picture to one number: the outermost inked column, the strongest
 * contrast with a background, or the highest alpha. The tests compare those numbers with values
 * worked out from heights, margins, offsets and opacities. The same drawing is then compared with
 * the application icon and with a rendering of the symbolic SVG, so the different forms of the
 * mark cannot drift apart unnoticed.
 */
#include "app/OskavelMark.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPainter>
#include <optional>

#include "app/MarkInk.h"

namespace oskavel {
namespace {

TEST(OskavelMark, StrokedPathFillsItsBounds) {
  // The stroked outline is measured, since the stroke's width reaches beyond the bare path. One
  // unit of slack on each side allows for the difference between the stated bounds and the
  // computed curve.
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
  // These two points must be inked, so the refusals above cannot pass merely because the path is
  // empty or lies elsewhere.
  EXPECT_TRUE(OskavelMark::strokedPath().contains(QPointF(81.5, 68)));
  EXPECT_TRUE(OskavelMark::strokedPath().contains(QPointF(199, 178)));
  // The seat's lowest point lies on the circle below its centre.
  const QRectF seat = path.boundingRect();
  // 143.52 + 87.6 puts the bottom at about 231.12. The rectangle is that of the whole path, so
  // this also requires that nothing else reaches lower than the seat.
  EXPECT_NEAR(seat.bottom(), 143.52348225664042 + 87.6, 0.5);
  EXPECT_TRUE(OskavelMark::strokedPath().contains(QPointF(149.5, 143.52 + 87.6)));
  // The top of the same circle, at about y = 55.92, must be empty: the seat is an arc and not a
  // full ring.
  EXPECT_FALSE(OskavelMark::strokedPath().contains(QPointF(149.5, 143.52 - 87.6)));
}

TEST(OskavelMark, ImageSizeFollowsHeightAndMargin) {
  // A height of 18 with a margin of 2 above and below gives 22; the width of 20 leaves 16 between
  // its margins.
  EXPECT_EQ(OskavelMark::imageSize(18, 2), QSize(20, 22));
  const QImage image = OskavelMark::templateImage(18, 2);
  EXPECT_EQ(image.size(), QSize(20, 22));
  const QImage sharp = OskavelMark::templateImage(18, 2, {}, Qt::black, 2);
  // At a ratio of 2 the pixels double to 40 by 44, while the size in points stays 20 by 22.
  EXPECT_EQ(sharp.size(), QSize(40, 44));
  EXPECT_EQ(sharp.deviceIndependentSize(), QSizeF(20, 22));
}

// Returns the column's x counted from the left edge whichever side is scanned, or -1 for a picture
// without ink. In a picture 20 wide the scan from the right begins at x = 19. Even the faintest
// antialiased pixel counts as ink.
int inkColumns(const QImage& image, bool left) {
  // The first column (from the chosen side) holding any ink.
  for (int i = 0; i < image.width(); ++i) {
    const int x = left ? i : image.width() - 1 - i;
    for (int y = 0; y < image.height(); ++y) {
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
  // The margin is 2, but one column of it may take soft edges: in a width of 20, ink may lie in
  // columns 1 to 18.
  EXPECT_GE(left, 1);
  EXPECT_LE(right, rest.width() - 2);
  const QImage nudged = OskavelMark::templateImage(18, 2, QPointF(2, 0));
  // A shift by whole pixels leaves the antialiasing as it was, so the column can be compared
  // exactly.
  EXPECT_EQ(inkColumns(nudged, true), left + 2);
}

// The most a pixel of the picture, laid on `background`, stands out from it.
double standsOut(const QImage& picture, QColor background) {
  // The copy has no alpha, so its pixels are the final blended colours. Its size is in device
  // pixels, and the explicit target rectangle makes a picture of ratio 2 fill all 44 by 44 of them
  // instead of its 22 points.
  QImage laid(picture.size(), QImage::Format_RGB32);
  laid.fill(background);
  QPainter painter(&laid);
  painter.drawImage(QRect(QPoint(), laid.size()), picture);
  painter.end();
  // A colour has a contrast of 1 with itself, so a blank picture yields 1 and fails both
  // thresholds used below.
  double most = 1;
  for (int y = 0; y < laid.height(); ++y) {
    for (int x = 0; x < laid.width(); ++x) {
      most = std::max(most, MarkInk::contrast(laid.pixelColor(x, y), background));
    }
  }
  return most;
}

TEST(MarkInk, StandsOutFromLightAndDarkPanelsAlike) {
  const QColor darkText(0x23, 0x26, 0x29), lightText(0xe8, 0xe8, 0xeb);
  const QColor darkPanel(0x2b, 0x2b, 0x2b), lightPanel(0xef, 0xf0, 0xf1);
  // An empty panel means its colour is unknown, and just those cases expect an outline. In the
  // mid-grey case the text colour is too close to the panel to be used, so a fixed ink has to
  // replace it.
  struct Case {
    const char* name;
    std::optional<QColor> panel;
    QColor text;
    QColor ink;
    bool outlined;
  } cases[] = {
      {"light panel, light theme: the text colour", lightPanel, darkText, darkText, false},
      {"dark panel, light theme: the light ink", darkPanel, darkText, MarkInk::lightInk, false},
      {"dark panel, dark theme: the text colour", darkPanel, lightText, lightText, false},
      {"light panel, dark theme: the dark ink", lightPanel, lightText, MarkInk::darkInk, false},
      {"mid-grey panel: the better ink", QColor(0x80, 0x80, 0x80), QColor(0x70, 0x70, 0x70),
       MarkInk::darkInk, false},
      {"unknown panel, light theme: outlined light", std::nullopt, darkText, darkText, true},
      {"unknown panel, dark theme: outlined dark", std::nullopt, lightText, lightText, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MarkInk ink = MarkInk::on(c.panel, c.text);
    EXPECT_EQ(ink.ink, c.ink);
    // An ink for an unknown panel is tried on both the dark and the light one below. Light text
    // nearly vanishes on the light panel, so there the outline has to supply the contrast.
    ASSERT_EQ(ink.outline.has_value(), c.outlined);
    // Drawn, on each panel it may meet: bright enough at rest, still seen dimmed.
    for (QColor panel :
         c.panel ? std::vector<QColor>{*c.panel} : std::vector<QColor>{darkPanel, lightPanel}) {
      for (double ratio : {1.0, 2.0}) {
        EXPECT_GE(standsOut(OskavelMark::picture({22, 22}, ratio, ink, {}), panel), 3.0)
            << panel.name().toStdString() << " at " << ratio;
        EXPECT_GE(standsOut(OskavelMark::picture({22, 22}, ratio, ink, {{}, true}), panel), 1.9)
            << "dimmed on " << panel.name().toStdString() << " at " << ratio;
      }
    }
  }
  // These are the two ends of the scale that the thresholds 3.0 and 1.9 are measured on.
  EXPECT_NEAR(MarkInk::contrast(Qt::black, Qt::white), 21.0, 0.01);
  EXPECT_NEAR(MarkInk::contrast(darkPanel, darkPanel), 1.0, 0.001);
}

int mostAlpha(const QImage& image) {
  int most = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      most = std::max(most, qAlpha(image.pixel(x, y)));
    }
  }
  return most;
}

TEST(OskavelMark, PicturesAreDimmedAsAWholeAndSharpAtTwice) {
  const MarkInk outlined{Qt::black, QColor(Qt::white)};
  const QImage rest = OskavelMark::picture({22, 22}, 1, outlined, {});
  EXPECT_EQ(rest.size(), QSize(22, 22));
  EXPECT_EQ(mostAlpha(rest), 255);
  const QImage dimmed = OskavelMark::picture({22, 22}, 1, outlined, {{}, true});
  // Dimming ink and outline separately would let them add up where they overlap: at an opacity of
  // 0.5, two layers reach 0.75, an alpha of about 191 instead of 128. The slack of 2 absorbs
  // rounding.
  EXPECT_NEAR(mostAlpha(dimmed), 255 * MarkInk::disabledOpacity, 2)
      << "the outline does not show through the dimmed ink";
  const QImage sharp = OskavelMark::picture({22, 22}, 2, outlined, {});
  EXPECT_EQ(sharp.size(), QSize(44, 44));
  EXPECT_EQ(sharp.deviceIndependentSize(), QSizeF(22, 22));
  // The edge stays clear: a tray reads its panel there.
  for (int i = 0; i < rest.width(); ++i) {
    EXPECT_EQ(qAlpha(rest.pixel(i, 0)), 0);
    EXPECT_EQ(qAlpha(rest.pixel(i, rest.height() - 1)), 0);
  }
  // The offset is in points of the 22-point canvas: twice as far on one twice as big.
  const QImage moved = OskavelMark::picture({44, 44}, 1, MarkInk{}, {{2, 0}, false});
  EXPECT_EQ(inkColumns(moved, true),
            inkColumns(OskavelMark::picture({44, 44}, 1, MarkInk{}, {}), true) + 4);
}

// The symbolic icon the tray recolours draws the mark the application draws: its
// rendering by librsvg (at build time) covers the same pixels.
TEST(OskavelMark, TheApplicationIconHoldsTheCardInEverySizeItOffers) {
  const QIcon icon = OskavelMark::applicationIcon();
  ASSERT_FALSE(icon.isNull());
  const QList<QSize> sizes = icon.availableSizes();
  // Stops here on a wrong count, so that front() and back() are not called on an empty list.
  ASSERT_EQ(sizes.size(), 8);
  EXPECT_EQ(sizes.front(), QSize(16, 16));
  EXPECT_EQ(sizes.back(), QSize(256, 256));
  for (const QSize& size : sizes) {
    const QImage drawn = OskavelMark::applicationImage(size.width());
    // Images of different formats compare as unequal, so the pixmap's image is first brought to
    // the format of the drawn one.
    EXPECT_EQ(icon.pixmap(size).toImage().convertToFormat(drawn.format()), drawn) << size.width();
  }
  // A size between those offered is made from the nearest larger one.
  EXPECT_EQ(icon.pixmap(QSize(40, 40)).size(), QSize(40, 40));
}

TEST(OskavelMark, TheSymbolicIconDrawsTheSameMark) {
  const QImage rendered(QStringLiteral(OSKAVEL_SYMBOLIC_PNG));
  // A file that fails to load gives an image of size 0 by 0, so this also keeps the pixel reads
  // below in range.
  ASSERT_EQ(rendered.size(), QSize(44, 44));
  const QImage drawn = OskavelMark::picture({44, 44}, 1, MarkInk{Qt::black, std::nullopt}, {});
  int both = 0, either = 0;
  double difference = 0;
  for (int y = 0; y < 44; ++y) {
    for (int x = 0; x < 44; ++x) {
      const int a = qAlpha(rendered.pixel(x, y));
      const int b = qAlpha(drawn.pixel(x, y));
      // Counts pixels more than half opaque in both images and in at least one. Their quotient
      // measures the overlap: 450 shared out of 500 covered gives 0.9, which just passes.
      both += a > 127 && b > 127;
      either += a > 127 || b > 127;
      difference += std::abs(a - b);
    }
  }
  // Rules out two blank images and a division by zero.
  ASSERT_GT(either, 100);
  EXPECT_GE(static_cast<double>(both) / either, 0.9);
  // The mean alpha difference over all 1936 pixels catches soft edges that the half-opaque
  // threshold hides.
  EXPECT_LT(difference / (44 * 44), 8.0);

  const QString full = QString::fromUtf8(OskavelMark::symbolicSvg());
  EXPECT_TRUE(full.contains(QStringLiteral("class=\"ColorScheme-Text\"")));
  EXPECT_TRUE(full.contains(QStringLiteral("fill=\"currentColor\"")));
  EXPECT_FALSE(full.contains(QStringLiteral("stroke"))) << "outlines only: trays recolour fills";
  // At full strength no opacity is written at all; a reduced value such as 0.5 does appear in the
  // text.
  EXPECT_FALSE(full.contains(QStringLiteral("opacity")));
  EXPECT_TRUE(
      QString::fromUtf8(OskavelMark::symbolicSvg(0.5)).contains(QStringLiteral("opacity=\"0.5\"")));
}

}  // namespace
}  // namespace oskavel
