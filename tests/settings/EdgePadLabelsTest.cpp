// The scroll pad's texts at the values a new user sees: no handle, text or readout
// covers another, in scroll and in WASD mode, with and without a chair.
#include "settings/EdgePadLabels.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetricsF>

namespace oskavel::test {
namespace {

// Puts a rectangle's position and size into the failure messages, so an overlap can be understood
// from the log.
std::string describe(const ViewRect& r) {
  return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) +
         " x " + std::to_string(r.height) + ")";
}

TEST(EdgePadLabels, NothingCoversAnythingElseAtTheDefaultValues) {
  // Each case sets the mode, the stop gaps in the order forward, back, right, left, and the pose.
  // No pose means no chair, which swaps the readout for the waiting text.
  const struct {
    const char* name;
    bool wasd;
    std::optional<PadSides> stops;
    std::optional<PadDegrees> pose;
  } cases[] = {
      {"scroll, no chair", false, std::nullopt, std::nullopt},
      {"scroll, sitting still", false, std::nullopt, PadDegrees{0, 0}},
      {"scroll, swaying a little", false, std::nullopt, PadDegrees{3, -6}},
      {"scroll, turned left", false, std::nullopt, PadDegrees{-4, 2}},
      {"WASD, no chair", true, PadSides{6, 6, 3, 3}, std::nullopt},
      {"WASD, sitting still", true, PadSides{6, 6, 3, 3}, PadDegrees{0, 0}},
      {"WASD, wider stops, leaning a little", true, PadSides{8, 4, 5, 2}, PadDegrees{2, 8}},
  };
  // The pad as the Scroll tab lays it out.
  const ViewRect bounds{0, 0, 420, 260};
  // The pad is 8 points inside the bounds on each side. Texts must stay within this smaller
  // rectangle.
  const ViewRect pad = EdgePadModel::padRect(bounds);
  // Qt font metrics need a live application object, so the test program must create one before
  // this runs.
  const EdgePadLabels::Fonts fonts(QApplication::font());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh model for each case keeps mode and gaps from leaking into the next. Both must be set
    // before place reads them.
    EdgePadModel model;
    model.setWasd(c.wasd);
    model.stopGap = c.stops;
    const EdgePadLabels labels = EdgePadLabels::place(model, bounds, fonts);
    ASSERT_EQ(labels.edges.size(), 4u);
    // The acceleration text exists in scroll mode only.
    EXPECT_EQ(labels.acceleration.has_value(), !c.wasd);
    EXPECT_EQ(labels.stops.size(), c.stops ? 4u : 0u);

    // Starts from the fixed labels. The readout or the waiting text is appended last, so it has
    // the highest index in a failure message.
    std::vector<ViewRect> texts = labels.texts();
    const QFontMetricsF readout(fonts.readout);
    if (c.pose) {
      const ViewPoint dot = model.toPoints(bounds, *c.pose);
      const double radius = 6.5;  // a pose inside the edges
      // Speed 0 leaves the percentage out of the line, so its width is measured without one.
      const std::string line = EdgePadModel::readout(*c.pose, 0, model.leanScale);
      texts.push_back(labels.readoutBox(
          bounds, dot, radius, readout.horizontalAdvance(QString::fromStdString(line)) + 12,
          readout.height() + 4));
    } else {
      // The waiting text is placed around the pad's centre, where a pose of zero degrees maps.
      const QFontMetricsF waiting(fonts.waiting);
      texts.push_back(
          labels.waitingBox(bounds, model.toPoints(bounds, {0, 0}),
                            waiting.horizontalAdvance(QStringLiteral("Waiting for Oskavel\u2026")),
                            waiting.height()));
    }

    for (size_t i = 0; i < texts.size(); ++i) {
      const ViewRect& text = texts[i];
      EXPECT_GE(text.minX(), pad.minX()) << i;
      EXPECT_LE(text.maxX(), pad.maxX()) << i;
      EXPECT_GE(text.minY(), pad.minY()) << i;
      EXPECT_LE(text.maxY(), pad.maxY()) << i;
      // Starting at i + 1 checks each pair once and never compares a text with itself.
      for (size_t j = i + 1; j < texts.size(); ++j) {
        EXPECT_FALSE(text.intersects(texts[j]))
            << "text " << i << " " << describe(text) << " covers text " << j << " "
            << describe(texts[j]);
      }
      // Texts are checked against the handles, but handles are not checked against each other.
      for (const ViewRect& handle : labels.handles) {
        EXPECT_FALSE(text.intersects(handle)) << "text " << i << " " << describe(text)
                                              << " covers the handle at " << describe(handle);
      }
    }
  }
}

}  // namespace
}  // namespace oskavel::test
