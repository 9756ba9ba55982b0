#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Accessibility.h"

struct _XDisplay;

namespace oskavel {

// The scroll probe's view of other applications through AT-SPI: the X window under
// the point and its _NET_WM_PID, that application's frame at the point, then the
// deepest element there. Not trusted (so the probe answers "both may scroll") where
// there is no X display, on Wayland, or without a session bus and AT-SPI. Used on
// one thread only (the probe's), which connects on first use.
class AtspiAccessibility final : public Accessibility {
 public:
  // The X display to look at (empty: $DISPLAY).
  explicit AtspiAccessibility(std::string displayName = {});
  ~AtspiAccessibility() override;
  AtspiAccessibility(const AtspiAccessibility&) = delete;
  AtspiAccessibility& operator=(const AtspiAccessibility&) = delete;

  bool isTrusted() override;
  std::optional<std::vector<WindowRect>> ownWindows() override;
  std::unique_ptr<AccessibleElement> elementAt(float x, float y) override;

  // Each AT-SPI message waits at most this long for the other application.
  static constexpr int messageTimeoutMs = 50;

 private:
  bool connect();
  std::optional<pid_t> processAt(int x, int y);

  std::string displayName_;
  _XDisplay* display_ = nullptr;
  enum class Connection { untried, connected, failed } connection_ = Connection::untried;
};

}  // namespace oskavel
