#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "chair/controller/SavedChair.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace oskavel {

// The "Oskavels" tab: every chair this computer knows, each with "Rename…" and
// "Forget…", the two ways to get a chair's keys, and the connected chair's firmware
// and last automatic recenter. The owner does the work behind the buttons and shows
// the state back; the list is rebuilt only when what it shows changed.
class ChairsTab final : public QWidget {
 public:
  // `keysNote` says where a chair's keys come from (ChairsTabTexts::keysNote).
  explicit ChairsTab(const QString& keysNote, QWidget* parent = nullptr);

  std::function<void(const std::string& serial)> onRename;
  std::function<void(const std::string& serial)> onForget;
  std::function<void()> onImport;
  std::function<void()> onGetKeys;
  std::function<void()> onReadAgain;

  // Rebuilds the list when its key changed, and always the first time; true when it
  // was rebuilt (the owner then re-fits the tab).
  bool showChairs(const std::vector<SavedChair>& chairs);
  void showConnected(const std::string& firmwareLine, bool getKeysVisible,
                     const std::string& autoRecenterLine);

  QWidget& chairList() { return *list_; }
  QLabel& firmwareLabel() { return *firmware_; }
  QLabel& autoRecenterLabel() { return *autoRecenter_; }
  QLabel& keysNoteLabel() { return *keysNote_; }
  QPushButton& importButton() { return *import_; }
  QPushButton& getKeysButton() { return *getKeys_; }
  QPushButton& readAgainButton() { return *readAgain_; }
  // A row's buttons; none when no row has that serial.
  QPushButton* renameButton(const std::string& serial) const;
  QPushButton* forgetButton(const std::string& serial) const;
  // The texts of the list's rows (or its note), top to bottom.
  QStringList rowTexts() const;
  int rebuilds() const { return rebuilds_; }

 private:
  QWidget* chairRow(const SavedChair& chair);

  QWidget* list_ = nullptr;
  QVBoxLayout* rows_ = nullptr;
  QLabel* firmware_ = nullptr;
  QLabel* autoRecenter_ = nullptr;
  QLabel* keysNote_ = nullptr;
  QPushButton* import_ = nullptr;
  QPushButton* getKeys_ = nullptr;
  QPushButton* readAgain_ = nullptr;
  std::optional<std::string> key_;
  std::map<std::string, std::pair<QPushButton*, QPushButton*>> buttons_;
  int rebuilds_ = 0;
};

}  // namespace oskavel
