// The engine watches: the main thread's views of the engine sleep until the reader
// thread finds that the engine has left what they show.
#include <algorithm>

#include "chair/controller/OskavelController.h"

namespace oskavel {

void OskavelController::watchEngine(const void* owner, std::optional<EngineWatch> watch) {
  std::vector<AnsweredWatch> answered;
  {
    std::lock_guard hold(lock_);
    // The owner's last watch goes, and with it an answer that may be on its way.
    auto token = std::find_if(watchTokens_.begin(), watchTokens_.end(),
                              [owner](const auto& entry) { return entry.first == owner; });
    if (token != watchTokens_.end()) {
      *token->second = false;
      watchTokens_.erase(token);
    }
    std::erase_if(watches_, [owner](const Watching& w) { return w.owner == owner; });
    if (watch) {
      auto live = std::make_shared<std::atomic<bool>>(true);
      watchTokens_.emplace_back(owner, live);
      watches_.push_back(Watching{owner, std::move(*watch), std::move(live)});
      answered = takeAnsweredWatches();
    }
  }
  tellWatchers(std::move(answered));
}

std::vector<OskavelController::AnsweredWatch> OskavelController::takeAnsweredWatches() {
  std::vector<AnsweredWatch> answered;
  for (auto it = watches_.begin(); it != watches_.end();) {
    if (it->watch.changedFrom && it->watch.changedFrom(engine_)) {
      answered.push_back({std::move(it->watch.changed), std::move(it->live)});
      it = watches_.erase(it);
    } else {
      ++it;
    }
  }
  return answered;
}

void OskavelController::tellWatchers(std::vector<AnsweredWatch> answered) {
  for (AnsweredWatch& watch : answered) {
    options_.mainQueue([changed = std::move(watch.changed), live = std::move(watch.live)] {
      if (live->exchange(false) && changed) {
        changed();
      }
    });
  }
}

}  // namespace oskavel
