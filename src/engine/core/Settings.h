#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include "engine/core/Axis.h"
#include "engine/core/AxisCfg.h"
#include "engine/core/ScrollEdge.h"

namespace oskavel {

// The engine's whole configuration. `Settings{}` gives every default; designated
// initializers (`Settings{.scrollSpeed = 900}`) give any subset, in field order.
// Angles are degrees; counts of frames are pose frames handed to Engine::handle.
struct Settings {
  // Axis shaping; an axis missing from the table gets no shaped value.
  std::map<Axis, AxisCfg> axes{
      {Axis::pitch, {5, 45, 2, false}},    {Axis::yaw, {5, 55, 2, false}},
      {Axis::relPitch, {5, 45, 2, false}}, {Axis::relYaw, {4, 35, 1, false}},
      {Axis::center, {3, 25, 1, false}},
  };

  // Scrolling, rotating and zooming in scroll mode.
  std::optional<Axis> scrollY = Axis::pitch;
  std::optional<Axis> scrollX = Axis::center;
  std::optional<Axis> zoomAxis = Axis::relYaw;
  bool invertScrollY = true;
  bool invertScrollX = false;
  bool invertZoom = false;
  double scrollSpeed = 1500;  // pixels per second at full pad output
  double scrollSpeedXFactor = 0.5;
  ScrollEdge scrollEdgeY{30, 22};  // also the WASD forward and back thresholds
  ScrollEdge scrollEdgeX{10, 10};  // also the WASD right and left thresholds
  ScrollEdge scrollRampY{15, 15};
  ScrollEdge scrollRampX{10, 10};
  double scrollShape = 2.5;  // superellipse exponent of the pad's boundary (below 1 acts as 1)
  std::optional<Axis> rotateAxis = Axis::yaw;
  ScrollEdge rotateEdge{35, 35};
  ScrollEdge rotateRamp{15, 15};
  double rotateSpeed = 120;  // gesture amount per second at full output
  bool invertRotate = false;
  double zoomStepsPerSecond = 10;
  bool zoomEnabled = true;
  bool zoomWithScroll = false;
  double zoomScrollSpeed = 600;  // pixels per second of Command-scroll at full zoom
  bool reverseScroll = false;    // negates every posted scroll except zooming by scrolling

  // Pointer and clicks in mouse mode, clicks also in wasd mode.
  Axis mouseX = Axis::yaw;
  Axis mouseY = Axis::pitch;
  double mouseSpeed = 1600;  // pixels per second at full shaped value
  std::optional<Axis> mouseScrollY = Axis::relPitch;
  double mouseScrollSpeed = 1200;
  Axis clickAxis = Axis::relYaw;  // positive presses left, negative right
  double clickOn = 0.55;
  double clickOff = 0.25;

  // Keys in wasd mode.
  Axis wasdForward = Axis::pitch;  // W positive, S negative
  Axis wasdSide = Axis::center;    // D positive, A negative
  bool sideSki = false;            // the center axis is replaced by the knees' relative pitch
  bool skiReversed = false;
  double wasdMinLean = 6;
  double wasdMinTurn = 3;
  double wasdReleaseFraction = 0.7;
  bool hardStop = true;
  double stopForward = 6;  // 0 or less: no gap
  double stopBack = 6;
  double stopRight = 3;
  double stopLeft = 3;
  std::optional<Axis> dodgeAxis = Axis::relPitch;
  double dodgeEdge = 25;
  double dodgeRelease = 12;

  // Neutral pose, seat compensation and automatic recentering.
  bool shellYawFollowsSeat = true;
  int64_t recenterFrames = 10;
  bool autoRecenter = true;
  double autoRecenterMaxForward = 6;
  double autoRecenterMaxBack = 4;
  double autoRecenterMaxSwing = 6;
  double autoRecenterMargin = 3;
  double autoRecenterStill = 2;
  double autoRecenterJump = 4;
  int64_t autoRecenterSettle = 500;
  int64_t autoRecenterBlock = 50;
  int64_t autoRecenterEvery = 1000;
  double autoRecenterRate = 0.5;
  double autoRecenterNoticeable = 0.5;

  // Muting on jumps and re-seating.
  bool muteOnJump = true;  // also enables stand detection in wasd and game mode
  double unmuteMargin = 5;
  int64_t unmuteFrames = 50;
  int64_t reseatFrames = 150;
  double reseatStill = 1.5;
  double reseatRange = 25;
  double reseatTilt = 35;

  // Standing up in wasd mode and while a game plays.
  int64_t gameStandFrames = 100;
  double gameStandStill = 0.4;
  double gameStandAway = 10;
  int64_t gameStandJumpWindow = 300;
  double gameResumeMove = 2;
  double gameUprightAngle = 60;
  int64_t gameUprightFrames = 30;
  double gameUprightResume = 40;

  bool operator==(const Settings&) const = default;
};

}  // namespace oskavel
