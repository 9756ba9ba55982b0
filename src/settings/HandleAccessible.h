#pragma once

#include <QString>

class QWidget;

namespace oskavel {

// A custom view whose handles are edited one at a time from the keyboard (the pad,
// the meter). Assistive technology sees the view as a slider whose value is the
// handle with the keyboard focus.
class HandleView {
 public:
  virtual ~HandleView() = default;

  // "Forward edge"; the first handle while none has the focus.
  virtual QString focusedHandleName() const = 0;
  // Its number in shown degrees, and the largest it can take.
  virtual double focusedHandleValue() const = 0;
  virtual double focusedHandleMaximum() const = 0;
  virtual void setFocusedHandleValue(double shownDegrees) = 0;
  // Every value the view shows, in one line.
  virtual QString valueSummary() const = 0;
};

// Lets AT-SPI read pad and meter as sliders (installed once, by the first of them).
void installHandleAccessibility();
// Tells assistive technology that the view's value or focused handle changed.
void announceHandleChange(QWidget* view);

}  // namespace oskavel
