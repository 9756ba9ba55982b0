#pragma once

#include <string>

namespace oskavel {

// Opens a sign-in page in the user's browser. The browser reports nothing back: the
// provider's redirect to the application's URL scheme comes in later through the
// desktop entry's scheme handler and the single-instance channel, and whoever
// receives it hands it to the account client.
class WebAuthSession {
 public:
  virtual ~WebAuthSession() = default;

  // False when no browser could be asked to open the page.
  virtual bool open(const std::string& url) = 0;
};

}  // namespace oskavel
