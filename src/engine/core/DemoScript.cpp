/*
 * Finds the demonstration step that covers a given time and blends the previous pose into it along
 * a half cosine. The result depends on `t` alone, so calls may come in any order.
 */
#include "engine/core/DemoScript.h"

#include <cmath>
#include <numbers>

namespace oskavel::DemoScript {

ScriptPose pose(double t) {
  double r = std::fmod(t, cycleLength());
  double prevPitch = 0, prevYaw = 0, prevSpread = 0, prevTurn = 0;
  for (const Step& step : steps) {
    if (r < step.duration()) {
      double k = 1;
      // At t = 3.1, r is 0.6 of a 1.2 s ease, so k is 0.5 and the pitch is 10 of 20 degrees.
      if (step.ease > 0 && r / step.ease < 1) {
        k = 0.5 - 0.5 * std::cos(std::numbers::pi * r / step.ease);
      }
      double pitch = prevPitch + (step.pitch - prevPitch) * k;
      double yaw = prevYaw + (step.yaw - prevYaw) * k;
      double spread = prevSpread + (step.spread - prevSpread) * k;
      double turn = prevTurn + (step.turn - prevTurn) * k;
      return {{pitch, yaw + turn - spread, 0, pitch, yaw + turn + spread, 0, turn}, step.name};
    }
    r -= step.duration();
    prevPitch = step.pitch;
    prevYaw = step.yaw;
    prevSpread = step.spread;
    prevTurn = step.turn;
  }
  // Rounding in the repeated subtractions could carry r past the last step; neutral angles match
  // that step's pose.
  return {{}, "Sitting still"};
}

}  // namespace oskavel::DemoScript
