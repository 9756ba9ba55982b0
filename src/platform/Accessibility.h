#pragma once

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace oskavel {

// What the scroll-target probe distinguishes of an element's role. `none` is a role
// that could not be read.
enum class AccessibleRole {
  none,
  unknown,
  window,
  application,
  scrollArea,
  scrollBar,
  webArea,
  other
};

// One element of another application's accessibility tree. Every read may fail (the
// application is busy or gone); failures read as no role, no bar, no actions, no
// parent, no process.
class AccessibleElement {
 public:
  virtual ~AccessibleElement() = default;

  virtual AccessibleRole role() = 0;
  // For scroll areas: whether a vertical / horizontal scroll bar is present.
  virtual bool hasVerticalScrollBar() = 0;
  virtual bool hasHorizontalScrollBar() = 0;
  virtual std::vector<std::string> actionNames() = 0;
  virtual std::unique_ptr<AccessibleElement> parent() = 0;
  virtual std::optional<pid_t> processId() = 0;
};

// A window's frame in desktop pixels (origin top-left, y downward).
struct WindowRect {
  double x = 0, y = 0, width = 0, height = 0;
  bool operator==(const WindowRect&) const = default;
};

// The desktop's accessibility service, used from one thread at a time.
class Accessibility {
 public:
  virtual ~Accessibility() = default;

  // Whether elements of other applications can be asked at all.
  virtual bool isTrusted() = 0;
  // The on-screen windows of this process; none when the window list cannot be read.
  virtual std::optional<std::vector<WindowRect>> ownWindows() = 0;
  // The deepest element at the point; none on an error or when there is none.
  virtual std::unique_ptr<AccessibleElement> elementAt(float x, float y) = 0;
};

}  // namespace oskavel
