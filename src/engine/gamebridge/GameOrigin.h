#pragma once

#include <string>

namespace oskavel {

// Whether a game may connect with this handshake Origin: native games send none;
// a page served from this machine's loopback (http, https or the WebSocket
// schemes some native libraries send; localhost or a loopback address) may; every
// other origin, "null" included, may not.
bool isAllowedGameOrigin(const std::string& origin);

}  // namespace oskavel
