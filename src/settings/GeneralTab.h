#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace oskavel {

// The "General" tab: the taskbar, reminder and sharing switches, what is new in
// this version, help, and the version line. The owner stores each switch and shows
// the stored state back with show().
class GeneralTab final : public QWidget {
 public:
  // The three switches by tag.
  enum Switch { showInDock = 0, reminders = 1, shareUsage = 2 };
  struct State {
    bool showInDock = false;
    bool reminders = true;
    bool shareUsage = true;
    bool remindersBlocked = false;  // reminders on while no notification service runs
  };

  // `version` is the application's version text ("?" when it has none); `notes` the
  // shipped release notes of that version as bullet lines (empty: none shipped).
  GeneralTab(const QString& version, const QString& notes, QWidget* parent = nullptr);

  std::function<void(Switch, bool on)> onToggle;
  std::function<void()> onHelp;

  void show(const State& state);
  // Shows "Check for Updates…" next to the version, which calls `check`. Without
  // it (no update feed configured) the button stays hidden.
  void setCheckForUpdates(std::function<void()> check);

  QCheckBox& toggle(Switch which) { return *checks_.at(static_cast<size_t>(which)); }
  // Says that reminders cannot be shown, while they are blocked.
  QLabel& noNotificationsNote() { return *noNotifications_; }
  QPushButton& checkForUpdatesButton() { return *updateButton_; }
  QLabel& notesLabel() { return *notes_; }

  static const char* const title;
  static const char* const noNotes;

 private:
  std::array<QCheckBox*, 3> checks_{};
  QLabel* noNotifications_ = nullptr;
  QPushButton* updateButton_ = nullptr;
  QLabel* notes_ = nullptr;
  std::function<void()> checkForUpdates_;
};

}  // namespace oskavel
