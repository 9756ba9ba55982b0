#pragma once

#include <string>
#include <vector>

#include "platform/UrlSchemeRegistry.h"

namespace oskavel {

// Answers what the test set, and records the schemes it was asked about.
class FixedSchemeRegistry : public UrlSchemeRegistry {
 public:
  explicit FixedSchemeRegistry(bool answer = true) : registered(answer) {}

  bool isRegistered(const std::string& scheme) override {
    asked.push_back(scheme);
    return registered;
  }

  bool registered;
  std::vector<std::string> asked;
};

}  // namespace oskavel
