#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "chair/controller/KeyImportResult.h"
#include "chair/controller/SavedChair.h"
#include "engine/core/Engine.h"

namespace oskavel {

// The texts of the "Oskavels" tab and of the key import: the list's key, the
// connected chair's lines, the dialogs' texts and what an import came to.
struct ChairsTabTexts {
  static const char* const title;  // "Oskavels"
  static const char* const noChairs;
  // Where a chair's keys come from: the key server when there is one, else an import.
  static std::string keysNote(bool keyServer);

  // Describes the list as built: serial|label|true or false|firmware, joined by ",".
  static std::string listKey(const std::vector<SavedChair>& chairs);
  // The row's name part: "✓" and two spaces for the connected chair, five spaces
  // otherwise, then the label.
  static std::string rowName(const SavedChair& chair);

  // The demo's chair is no chair: its line says so instead of a firmware.
  static const char* const demoLine;  // "Demo mode (no chair connected)"
  // "Firmware 2.4.1" or "Firmware: reading…" while running, else "Not connected".
  static std::string firmwareLine(bool running, const std::optional<std::string>& firmware);
  // The last automatic recenter while running: its age and result; empty otherwise.
  struct SeenCheck {
    double secondsAgo = 0;
    Engine::Check result;
  };
  static std::string autoRecenterLine(bool running, const std::optional<SeenCheck>& check);

  // The rename and forget dialogs.
  static std::string renameMessage(const std::string& label);
  static const char* const renameInformative;
  static const char* const renameFailed;
  static std::string forgetMessage(const std::string& label);
  static std::string forgetInformative(bool keyServer);
  static const char* const forgetFailed;

  // The import dialog: its message and its text, naming the key server's host (empty:
  // there is none, and the text says only how to get the keys by hand).
  static const char* const importMessage;
  static std::string importInformative(const std::string& keyServerHost);
  static const char* const noKeysMessage;
  static const char* const noKeysInformative;
  static const char* const resultMessage;  // "Import Keys"

  // The user's text for one result; `label` gives a serial's name.
  using Label = std::function<std::string(const std::string& serial)>;
  static std::string describe(const KeyImportResult& result, const Label& label);
  // Several pairs imported at once: how many of them were saved, then the text of
  // every result that is not only saved, each text once.
  static std::string summary(const std::vector<KeyImportResult>& results, const Label& label);
};

}  // namespace oskavel
