/*
 * Turns a game's message into a command, or into none when any check fails.
 */
#include "engine/gamebridge/GameCommand.h"

#include <nlohmann/json.hpp>
#include <string>

#include "base/StrictJson.h"

namespace oskavel {

std::optional<GameCommand> parseGameCommand(std::string_view message) {
  auto json = StrictJson::parse(message);
  if (!json || !json->is_object()) {
    return std::nullopt;  // not JSON or not an object
  }
  auto cmd = json->find("cmd");
  if (cmd == json->end() || !cmd->is_string()) {
    return std::nullopt;
  }
  // get_ref throws on a value of another type, so it relies on the is_string() check above; the
  // reference lives as long as the parsed json.
  const auto& name = cmd->get_ref<const std::string&>();
  if (name == "recenter") {
    return GameCommand::recenter;
  }
  if (name == "pause") {
    return GameCommand::pause;
  }
  if (name == "resume") {
    return GameCommand::resume;
  }
  return std::nullopt;
}

}  // namespace oskavel
