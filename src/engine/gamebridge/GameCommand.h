#pragma once

#include <optional>
#include <string_view>

namespace oskavel {

// What a game may ask of the bridge.
enum class GameCommand { recenter, pause, resume };

// A message from a game: a JSON object whose "cmd" member is the text "recenter",
// "pause" or "resume" (other members ignored). Anything else, malformed or not,
// is no command.
std::optional<GameCommand> parseGameCommand(std::string_view message);

}  // namespace oskavel
