#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "engine/core/Axis.h"
#include "engine/core/InputSink.h"
#include "engine/core/Mode.h"
#include "engine/core/OskavelFrame.h"
#include "engine/core/Settings.h"
#include "engine/core/Trigger.h"

namespace oskavel {

// The seven angles of a frame, in OskavelFrame order.
using Pose = std::array<double, 7>;
// Values by axis; iteration follows the Axis order.
using AxisValues = std::map<Axis, double>;

// The lean the WASD keys see, in degrees.
struct WasdAxes {
  double fwd = 0;
  double side = 0;
  bool operator==(const WasdAxes&) const = default;
};

// The WASD key thresholds, in degrees.
struct WasdEdges {
  double forward = 0;
  double back = 0;
  double right = 0;
  double left = 0;
  bool operator==(const WasdEdges&) const = default;
};

// Turns pose frames into axis values relative to the user's neutral pose and, on
// every output tick, into calls of its InputSink. It has no lock of its own: every
// caller holds the controller's lock.
class Engine {
 public:
  // The result of one automatic-recenter evaluation.
  struct Check {
    enum class Kind { moved, stoodUp, moving, beyondLimits };
    Kind kind = Kind::moving;
    double degrees = 0;  // for `moved`: the largest move of one shell angle

    static constexpr Check moved(double degrees) { return {Kind::moved, degrees}; }
    static constexpr Check stoodUp() { return {Kind::stoodUp, 0}; }
    static constexpr Check moving() { return {Kind::moving, 0}; }
    static constexpr Check beyondLimits() { return {Kind::beyondLimits, 0}; }
    bool operator==(const Check&) const = default;
  };

  // Pitch and yaw of both shells.
  static constexpr std::array<int, 4> shellChannels{0, 1, 3, 4};
  // Zoom keys one tick may post, so a runaway speed cannot flood the sink.
  static constexpr int maxZoomStepsPerTick = 4;

  explicit Engine(Settings settings = {});

  // Read and written freely; a change takes effect from the next frame or tick.
  // The click and dodge thresholds stay those of the settings given at creation.
  Settings settings;
  double speedFactor = 1;         // multiplier of every output speed
  std::weak_ptr<InputSink> sink;  // not owned

  Mode mode() const { return mode_; }
  // A different mode releases all output; entering or leaving wasd resets stand detection.
  void setMode(Mode mode);
  bool gameMode() const { return gameMode_; }
  // A different value resets stand detection.
  void setGameMode(bool gameMode);

  // Pose tracking (EnginePose.cpp). Frames with an angle that is not finite are ignored.
  void handle(const OskavelFrame& frame);
  // Releases all output and takes a new neutral pose from the next frames.
  void recenter();
  bool isRecentering() const { return !origin_.has_value(); }

  const AxisValues& values() const { return values_; }           // shaped, in [-1, 1]
  const AxisValues& rawAxes() const { return rawAxes_; }         // degrees, unshaped
  const std::vector<double>& shells() const { return shells_; }  // the seven angles from neutral
  bool isMuted() const { return isMuted_; }
  int64_t recenterCount() const { return recenterCount_; }
  Point lastRecenterShift() const { return lastRecenterShift_; }  // x yaw, y pitch
  const std::optional<Check>& lastCheck() const { return lastCheck_; }
  int64_t checkCount() const { return checkCount_; }
  double seatFollow() const { return seatFollow_; }
  int64_t stopShifts() const { return stopShifts_; }
  const std::optional<Pose>& origin() const { return origin_; }  // the neutral pose
  const std::optional<Pose>& base() const { return base_; }      // anchor of auto-recenter
  const std::set<GameKey>& wasdHeld() const { return wasdHeld_; }
  const std::set<GameKey>& gameKeys() const { return gameKeys_; }

  // The axes in degrees as the scroll pad and the WASD keys see them.
  AxisValues moveAxes() const;
  WasdAxes wasdAxes() const;
  WasdEdges wasdEdges() const;
  // How far v lies beyond a stop at pos (+ gapPos) or -(neg (+ gapNeg)); 0 within.
  static double pastStop(double v, double pos, double gapPos, double neg, double gapNeg);

  // Output (EngineOutput.cpp, EngineKeys.cpp).
  void tick(double dt);
  // Whether a tick would post nothing and nothing is held: in the scroll and mouse
  // modes every shaped value is zero (or output is muted or off). Until a frame
  // changes that, ticks can wait.
  bool isQuiet() const;
  void releaseAll();
  // Tells the sink that a 120 Hz output period has ended (see InputSink).
  void endOutputPeriod();
  void updateGameKeys();
  void clearGameKeys() { gameKeys_.clear(); }
  Point scrollActivity() const;
  Point scrollPadValue() const;
  // A lean x (sideways) and y (forward) in degrees as pad output, each in [-1, 1].
  static Point scrollPad(double x, double y, const Settings& settings);
  double edgeValue(std::optional<Axis> axis, const ScrollEdge& edge, const ScrollEdge& ramp) const;

 private:
  struct Block {
    std::array<double, 4> sum{};
    std::array<double, 4> lo{inf, inf, inf, inf};
    std::array<double, 4> hi{-inf, -inf, -inf, -inf};
    int64_t n = 0;
  };
  struct KeyChanges {
    std::array<std::pair<GameKey, bool>, 4> items{};
    int count = 0;
  };
  static constexpr double inf = std::numeric_limits<double>::infinity();

  // EnginePose.cpp
  void compensateSeat(Pose& v);
  void collectNeutralPose(const Pose& v);
  bool isJump(const Pose& v) const;
  Pose unshiftedNeutral() const;
  void muteOnJumps(const Pose& v, const Pose& e, bool jump);
  void takeBackStops();
  void applyHardStops(const Pose& v);
  void shiftOrigin(int ch, double amount);
  void computeAxes(const Pose& v, const Pose& o);
  std::optional<Pose> seatedStillPose(const Pose& e) const;
  void reseat(const Pose& pose);
  // EngineAutoRecenter.cpp
  void autoRecenterFrame(const Pose& v, bool jump);
  void measureFrame(const Pose& v);
  void evaluatePeriod();
  void resetPeriod();
  void detectStand(const Pose& v, const Pose& e, bool jump);
  void resetStand();
  void resume();
  // EngineOutput.cpp
  std::optional<double> moveAxis(Axis axis) const;
  double deg(std::optional<Axis> axis) const;
  double val(std::optional<Axis> axis) const;
  void tickScroll(InputSink& out, double dt);
  void tickRotate(InputSink& out, double dt);
  void tickZoom(InputSink& out, double dt);
  void tickMouse(InputSink& out, double dt);
  void tickClicks(InputSink& out);
  // EngineKeys.cpp
  void tickWasd(InputSink& out);
  KeyChanges stepKeys(std::set<GameKey>& held) const;

  Mode mode_ = Mode::scroll;
  bool gameMode_ = false;

  AxisValues values_;
  AxisValues rawAxes_;
  std::vector<double> shells_;
  std::optional<Pose> origin_;
  Pose acc_{};  // folded differences from accFirst_ of the frames taken while recentering
  Pose accFirst_{};
  int64_t accN_ = 0;
  std::optional<Pose> base_;
  std::optional<Pose> prev_;
  int64_t settle_ = 0;
  int64_t steady_ = 0;
  bool isMuted_ = false;
  std::deque<Pose> reseatWin_;
  int64_t sinceJump_ = std::numeric_limits<int64_t>::max();
  std::deque<std::array<double, 4>> standWin_;
  std::optional<std::array<double, 4>> restPose_;
  bool uprightStand_ = false;
  int64_t uprightCount_ = 0;

  int64_t recenterCount_ = 0;
  Point lastRecenterShift_;
  std::optional<Check> lastCheck_;
  int64_t checkCount_ = 0;
  bool periodJumped_ = false;
  int64_t periodBeyond_ = 0;
  int64_t periodMoving_ = 0;
  Block block_;
  std::array<double, 4> periodSum_{};
  int64_t periodBlocks_ = 0;
  int64_t periodFrames_ = 0;

  double fx_ = 0, fy_ = 0;  // pointer carry
  double sx_ = 0, sy_ = 0;  // scroll carry
  double zacc_ = 0;         // zoom carry
  bool rotating_ = false;
  Trigger leftClick_;
  Trigger rightClick_;
  std::set<GameKey> wasdHeld_;
  std::set<GameKey> gameKeys_;
  Pose stopOff_{};
  int64_t stopShifts_ = 0;
  Trigger dodge_;

  double seatFollow_ = 1;
  double followXY_ = 0;
  double followXX_ = 0;
  std::optional<std::pair<double, double>> followPrev_;  // (mean shell yaw, seat), uncompensated
  std::optional<double> seatRef_;
};

}  // namespace oskavel
