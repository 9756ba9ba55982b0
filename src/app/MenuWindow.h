#pragma once

namespace oskavel {

// A window that the status menu opens: made on its first use and kept for the life of
// the process. The application gives the real windows; tests give their own.
class MenuWindow {
 public:
  virtual ~MenuWindow() = default;
  // Shown, raised and focused, with fresh content.
  virtual void present() = 0;
  // Fresh content, shown or not.
  virtual void refresh() = 0;
};

}  // namespace oskavel
