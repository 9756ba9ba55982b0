#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "ui/Alert.h"

namespace oskavel {

class SettingsChair;

// The key-import dialog, from the Oskavels tab's "Import Keys…" and the tray menu's:
// keys pasted (the dialog starts with the clipboard when that holds keys) or read
// from a chosen file, each pair found handed to the controller, and what became of
// them in an alert. Main thread.
class KeyImportFlow {
 public:
  struct Hooks {
    SettingsChair* chair = nullptr;
    // Shows a modal alert and returns its response.
    std::function<int(const Alert&)> runAlert;
    // The file the user picks; none when the choice was cancelled. Empty: no file
    // can be chosen, and "Choose File…" ends the import.
    std::function<std::optional<QString>()> chooseFile;
    // The host the key server's built-in address names; empty when none is built in.
    std::string keyServerHost;
    // After the result alert.
    std::function<void()> done;
  };

  // Larger than a key file can be: thousands of chairs' keys fit in less.
  static constexpr qint64 maxFileBytes = qint64{1} << 20;

  // What a chosen file holds. Only a regular file is read: a FIFO, a device or a
  // folder is refused without being opened, so a read never waits on another process.
  struct FileText {
    enum class Kind { text, notText, notAFile, tooLarge, unreadable };
    Kind kind = Kind::notText;
    QString text;    // text: UTF-8, else UTF-16
    QString reason;  // unreadable: why
  };
  static FileText readFile(const QString& path);

  explicit KeyImportFlow(Hooks hooks) : hooks_(std::move(hooks)) {}
  void run();

 private:
  // The text to import: typed or pasted, or a file's; none when the import ends here.
  std::optional<QString> askForText();
  void importText(const QString& text);
  void tell(Alert::Style style, const QString& message, const QString& informative);

  Hooks hooks_;
};

}  // namespace oskavel
