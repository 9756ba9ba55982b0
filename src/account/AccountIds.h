#pragma once

#include <string>

namespace oskavel {

// True for the 8-4-4-4-12 hexadecimal form in which the backend hands out user ids.
// Ids are checked before they go into a query filter, so that no text from a reply
// or a caller can add a filter of its own.
bool isUUID(const std::string& text);

}  // namespace oskavel
