#pragma once

#include <optional>
#include <vector>

#include "platform/Notifier.h"

namespace oskavel {

// A notifier for tests: answers with `status`, records what it was asked to show,
// fails adds while `addError` is set, and plays clicks with `click`.
class RecordingNotifier : public Notifier {
 public:
  void authorizationStatus(std::function<void(Authorization)> done) override {
    ++statusReads;
    done(status);
  }
  void requestAuthorization(std::function<void(bool granted)> done) override {
    ++requests;
    done(status == Authorization::authorized || status == Authorization::provisional);
  }
  void add(const Notification& notification,
           std::function<void(std::optional<std::string> error)> done) override {
    if (addError) {
      done(addError);
      return;
    }
    shown.push_back(notification);
    done(std::nullopt);
  }
  void click(const std::string& identifier) {
    if (onClicked) {
      onClicked(identifier);
    }
  }

  Authorization status = Authorization::authorized;
  std::optional<std::string> addError;
  std::vector<Notification> shown;
  int statusReads = 0;
  int requests = 0;
};

}  // namespace oskavel
