// The step calibration through the Activity window, on the test's clock: the model
// polls every half second while the controller's minute runs, and stops once the
// result is in.
#include <gtest/gtest.h>

#include "support/qt/QtPrinters.h"

#include <QPushButton>

#include "activity/window/ActivityFixture.h"
#include "activity/window/ActivityView.h"
#include "activity/window/ActivityWindow.h"
#include "activity/window/CalibrationSection.h"
#include "support/qt/SpinUntil.h"
#include "ui/ActivityLabel.h"

namespace oskavel::test {
namespace {

using namespace Qt::Literals::StringLiterals;

class ActivityCalibrationTest : public ::testing::Test, public ActivityFixture {};

TEST_F(ActivityCalibrationTest, PollsDuringTheMinuteAndShowsTheResult) {
  chair.running = true;
  ActivityWindow window(sources(), {});
  ActivityModel& model = window.model();
  CalibrationSection& section = *window.view().calibration();
  ASSERT_TRUE(section.startButton()->isEnabled());
  EXPECT_EQ(section.startButton()->text(), u"Start Calibration"_s);

  section.startButton()->click();
  EXPECT_EQ(chair.calls, std::vector<std::string>{"startCalibration"});
  EXPECT_TRUE(model.calibrationTimerRunning());
  ASSERT_TRUE(model.calibrating());
  EXPECT_DOUBLE_EQ(model.calibrating()->remaining, 60);
  EXPECT_TRUE(shown(section.runningRow()));
  EXPECT_FALSE(shown(section.idleRow()));

  // 12.3 s before the end, with 4.2 m of travel: the next poll shows both.
  offset = 47.7;
  chair.rawMeters = 4.2;
  ASSERT_TRUE(spinUntil([&] { return model.calibrating() && model.calibrating()->rawMeters > 4; }));
  EXPECT_EQ(section.countdown()->text(), u"Keep walking\u2026 13 s"_s);
  EXPECT_EQ(section.travel()->text(), u"4 m of knee travel"_s);

  // The window closes; the calibration and its polling go on.
  window.close();
  EXPECT_TRUE(model.calibrationTimerRunning());

  // The minute ends: the controller reports to the hub, and the next poll finds no
  // calibration, stops itself and shows the result.
  offset = 61;
  chair.end.reset();
  hub.applyCalibration(chair.rawMeters, 60);
  ASSERT_TRUE(spinUntil([&] { return !model.calibrationTimerRunning(); }));
  ASSERT_TRUE(model.calibrationResult());
  EXPECT_TRUE(model.calibrated());
  EXPECT_EQ(section.result()->text(), QString::fromStdString(*model.calibrationResult()));
  EXPECT_EQ(section.startButton()->text(), u"Calibrate Again\u2026"_s);
}

TEST_F(ActivityCalibrationTest, CancelEndsTheMinuteWithoutAResult) {
  chair.running = true;
  ActivityWindow window(sources(), {});
  ActivityModel& model = window.model();
  model.startCalibration();
  window.view().calibration()->cancelButton()->click();
  EXPECT_EQ(chair.calls, (std::vector<std::string>{"startCalibration", "cancelCalibration"}));
  EXPECT_FALSE(model.calibrating());
  EXPECT_FALSE(model.calibrationTimerRunning()) << "the reload after cancelling stops it";
  EXPECT_FALSE(model.calibrationResult());
  EXPECT_EQ(window.view().calibration()->result()->text(),
            u"Not calibrated yet: using a rough default."_s);
}

TEST_F(ActivityCalibrationTest, WithoutAControllerNoTimerIsLeftRunning) {
  ActivityModel model(sources(false));
  model.startCalibration();
  EXPECT_FALSE(model.calibrationTimerRunning());
  EXPECT_FALSE(model.calibrating());
}

TEST_F(ActivityCalibrationTest, WithoutAChairTheButtonWaitsForOne) {
  ActivityWindow window(sources(), {});
  CalibrationSection& section = *window.view().calibration();
  EXPECT_FALSE(section.startButton()->isEnabled());
  EXPECT_TRUE(shown(section.connectHint()));
  EXPECT_EQ(section.connectHint()->text(), u"Connect Oskavel first."_s);
  chair.running = true;
  window.refresh();
  EXPECT_TRUE(section.startButton()->isEnabled());
  EXPECT_FALSE(shown(section.connectHint()));
}

}  // namespace
}  // namespace oskavel::test
