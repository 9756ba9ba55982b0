/*
 * Builds a settings page of three switches, release notes, a help button and a version row, and
 * reports what the user does through callbacks. The constructor creates the widgets, stacks them
 * and chains their keyboard order. A click goes out through onToggle, and the owner's stored state
 * comes back in through show(), which does not trigger onToggle again. The update button stays
 * hidden until setCheckForUpdates() receives a function.
 */
#include "settings/GeneralTab.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <iterator>

#include "settings/SettingsPage.h"
#include "ui/SettingsLook.h"

namespace oskavel {

const char* const GeneralTab::title = "General";
const char* const GeneralTab::noNotes = "See the changelog for what's in this version.";

// All widgets get a parent, so Qt deletes them with the tab and the plain pointers kept in the
// fields need no cleanup.
GeneralTab::GeneralTab(const QString& version, const QString& notes, QWidget* parent)
    : QWidget(parent) {
  // Each with its mnemonic; none takes a letter of the window's tabs.
  const char* const titles[] = {"Show in &Taskbar", "&Reminders", "Share &Usage Statistics"};
  // The tag is the index into the titles and into checks_ as well as the Switch value handed out,
  // so titles and enum must keep the same order.
  for (int tag = 0; tag < 3; ++tag) {
    auto* check = new QCheckBox(QString::fromUtf8(titles[tag]), this);
    // clicked, unlike toggled, is not emitted by setChecked(), so show() can set the boxes without
    // the owner hearing it as a user's choice.
    connect(check, &QCheckBox::clicked, this, [this, tag](bool on) {
      if (onToggle) {
        onToggle(static_cast<Switch>(tag), on);
      }
    });
    checks_[static_cast<size_t>(tag)] = check;
  }
  // Linux has no permission to ask for: reminders are blocked only where nothing in
  // the session shows notifications, which the tab says instead of offering a way.
  noNotifications_ = SettingsPage::note(
      QStringLiteral("No notification service is running in this session, so reminders "
                     "can't be shown."),
      this);
  // Under the switch it is about, where the switch's own description starts.
  const QStyle* style = checks_[reminders]->style();
  // Indents the note by the check box's indicator and its gap, as the current style measures them,
  // which lines it up with the switch's label.
  noNotifications_->setContentsMargins(style->pixelMetric(QStyle::PM_IndicatorWidth) +
                                           style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing),
                                       0, 0, 0);

  notes_ = new QLabel(notes.isEmpty() ? QString::fromUtf8(noNotes) : notes, this);
  // Notes come from a file: shown as written, never as markup.
  notes_->setTextFormat(Qt::PlainText);
  notes_->setWordWrap(true);
  notes_->setFixedWidth(SettingsPage::textWidth);
  notes_->setFont(SettingsLook::smallFont(notes_->font()));
  notes_->setTextInteractionFlags(Qt::TextSelectableByMouse);

  auto* versionRow = new QWidget(this);
  auto* row = new QHBoxLayout(versionRow);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  row->addWidget(new QLabel(QStringLiteral("Oskavel ") + version, versionRow));
  updateButton_ = SettingsPage::button(
      QStringLiteral("&Check for Updates\u2026"),
      [this] {
        // Looked up at the moment of the press, so a function set or replaced after construction
        // is the one called.
        if (checkForUpdates_) {
          checkForUpdates_();
        }
      },
      versionRow);
  updateButton_->setVisible(false);
  row->addWidget(updateButton_);
  auto* help = SettingsPage::button(
      QStringLiteral("&How to Use\u2026"),
      [this] {
        if (onHelp) {
          onHelp();
        }
      },
      this);

  SettingsPage::stack(
      this,
      {SettingsPage::described(checks_[showInDock],
                               QStringLiteral("Oskavel lives in the system tray; this also gives "
                                              "it a button in the taskbar."),
                               this),
       SettingsPage::described(
           checks_[reminders],
           QStringLiteral("A nudge on days you haven't used Oskavel yet, at most one a day."),
           this),
       noNotifications_,
       SettingsPage::described(checks_[shareUsage],
                               QStringLiteral("Once a day: how long and how Oskavel was used, "
                                              "the computer model and Linux version, and a "
                                              "scrambled network id. No names, files, "
                                              "keystrokes or screen contents."),
                               this),
       SettingsPage::heading(QStringLiteral("What's new in Oskavel ") + version, this), notes_,
       SettingsPage::heading(QStringLiteral("Help"), this), help, versionRow});

  // The keyboard walks the tab as it reads, top to bottom.
  QWidget* const order[] = {checks_[showInDock], checks_[reminders], checks_[shareUsage], help,
                            updateButton_};
  // setTabOrder() links one pair at a time, so the pairs have to run from first to last to form a
  // single chain. The update button can be linked while hidden, as Qt passes over hidden widgets.
  for (size_t i = 1; i < std::size(order); ++i) {
    setTabOrder(order[i - 1], order[i]);
  }
}

// Overwrites whatever the boxes show, so a click the owner did not store is undone here.
void GeneralTab::show(const State& state) {
  checks_[showInDock]->setChecked(state.showInDock);
  checks_[reminders]->setChecked(state.reminders);
  checks_[shareUsage]->setChecked(state.shareUsage);
  noNotifications_->setVisible(state.remindersBlocked);
}

void GeneralTab::setCheckForUpdates(std::function<void()> check) {
  checkForUpdates_ = std::move(check);
  // An empty function hides the button again.
  updateButton_->setVisible(static_cast<bool>(checkForUpdates_));
}

}  // namespace oskavel
