/*
 * Keeps the ten values in one fixed order, shared by the constructors and the index operators, so
 * callers can fill them by name from a Settings and then walk them by number.
 */
#include "settings/EdgeValues.h"

#include <cassert>

namespace oskavel {

EdgeValues::EdgeValues(double forward_, double back_, double right_, double left_,
                       double rampForward_, double rampBack_, double rampSide_, double turnRight_,
                       double turnLeft_, double rampTurn_)
    : forward(forward_),
      back(back_),
      right(right_),
      left(left_),
      rampForward(rampForward_),
      rampBack(rampBack_),
      rampSide(rampSide_),
      turnRight(turnRight_),
      turnLeft(turnLeft_),
      rampTurn(rampTurn_) {}

// The values right and left come from the rotate edges, turnRight and turnLeft from the sideways
// scroll edges. All arguments are doubles, so the compiler won't notice a swapped pair.
EdgeValues::EdgeValues(const Settings& s)
    : EdgeValues(s.scrollEdgeY.positive, s.scrollEdgeY.negative, s.rotateEdge.positive,
                 s.rotateEdge.negative, s.scrollRampY.positive, s.scrollRampY.negative,
                 s.rotateRamp.positive, s.scrollEdgeX.positive, s.scrollEdgeX.negative,
                 s.scrollRampX.positive) {}

double& EdgeValues::operator[](size_t index) {
  assert(index < count);
  // This order must match EnginePreferences::edgeKeys, which is walked with the same index.
  double* fields[count] = {&forward,  &back,     &right,     &left,     &rampForward,
                           &rampBack, &rampSide, &turnRight, &turnLeft, &rampTurn};
  return *fields[index];
}

double EdgeValues::operator[](size_t index) const {
  // Dropping const is harmless here: the other operator only picks a field, and the result is
  // returned by value.
  return const_cast<EdgeValues&>(*this)[index];
}

}  // namespace oskavel
