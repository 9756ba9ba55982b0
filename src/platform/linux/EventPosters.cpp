#include "platform/linux/EventPosters.h"

#include "platform/Log.h"
#include "platform/NoEventPoster.h"
#include "platform/linux/DrmDisplays.h"
#include "platform/linux/LibevdevUinput.h"
#include "platform/linux/UinputPoster.h"
#include "platform/linux/XTestPoster.h"

namespace oskavel {

namespace {

// When neither X nor the kernel can tell: a common monitor size.
constexpr DisplayBounds assumedBounds{0, 0, 1919, 1079};

}  // namespace

EventPosterChoice chooseEventPoster(const std::optional<XTestGuard::Program>& xtestGuard) {
  LibevdevUinput::Opened opened = LibevdevUinput::create();
  if (opened.device) {
    DisplayBounds bounds = drmDisplayBounds().value_or(assumedBounds);
    return {std::make_shared<UinputPoster>(std::move(opened.device), X11Screen::open(), bounds),
            ""};
  }
  std::string problem = LibevdevUinput::explain(opened.error);
  if (auto xtest = XTestPoster::open(X11Screen::open(), xtestGuard)) {
    if (xtestGuard && !xtest->guarded()) {
      Log::warning(LogService::input,
                   "Oskavel could not start the guard of its XTest keys: a key held when "
                   "Oskavel ends without releasing it may stay down.");
    }
    return {std::move(xtest), problem};
  }
  return {std::make_shared<NoEventPoster>(), problem};
}

}  // namespace oskavel
