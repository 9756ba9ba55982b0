/*
 * Lays the tab out once, then takes new state through two calls: showChairs replaces the rows,
 * while showConnected only updates widgets that already exist. Clicks travel the other way,
 * through the public callbacks, which are looked up at click time and do nothing while unset. Each
 * row's buttons are also kept in a map by serial, emptied together with the rows, so a pointer
 * from renameButton or forgetButton is good only until the next rebuild.
 */
#include "settings/ChairsTab.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "settings/ChairsTabTexts.h"
#include "settings/SettingsPage.h"
#include "ui/SettingsLook.h"

namespace oskavel {

namespace {

// Fixed, so that the name part takes the same width in each row however long the label is.
constexpr int nameWidth = 230;

// Calling an empty std::function throws, so a callback the owner has not set is passed over.
void call(const std::function<void()>& action) {
  if (action) {
    action();
  }
}

}  // namespace

ChairsTab::ChairsTab(const QString& keysNote, QWidget* parent) : QWidget(parent) {
  list_ = new QWidget(this);
  rows_ = new QVBoxLayout(list_);
  rows_->setContentsMargins(0, 0, 0, 0);
  rows_->setSpacing(6);

  // Each with its mnemonic; none takes a letter of the window's tabs. With several
  // chairs, a row's mnemonic moves from row to row.
  import_ = SettingsPage::button(
      QStringLiteral("&Import Keys\u2026"), [this] { call(onImport); }, this);
  getKeys_ = SettingsPage::button(
      QStringLiteral("Get &Keys Automatically"), [this] { call(onGetKeys); }, this);
  readAgain_ = SettingsPage::button(
      QStringLiteral("&Read Again"), [this] { call(onReadAgain); }, this);
  firmware_ = SettingsPage::plain(QString(), this);
  autoRecenter_ = SettingsPage::plain(QString(), this);
  autoRecenter_->setFont(SettingsLook::smallFont(autoRecenter_->font()));
  autoRecenter_->setForegroundRole(QPalette::PlaceholderText);
  keysNote_ = SettingsPage::note(keysNote, this);

  SettingsPage::stack(this, {SettingsPage::heading(QStringLiteral("Your Oskavels"), this), list_,
                             keysNote_, SettingsPage::row({import_, getKeys_}, this),
                             SettingsPage::heading(QStringLiteral("Connected Oskavel"), this),
                             SettingsPage::row({firmware_, readAgain_}, this), autoRecenter_});
}

bool ChairsTab::showChairs(const std::vector<SavedChair>& chairs) {
  std::string key = ChairsTabTexts::listKey(chairs);
  // The key is optional because an empty list has the key "". Before the first call there is no
  // key at all, which differs from "", so the "none yet" note is still built.
  if (key_ == key) {
    return false;
  }
  key_ = std::move(key);
  ++rebuilds_;
  // Emptied before the widgets are deleted, so the map never holds pointers to deleted buttons.
  buttons_.clear();
  while (QLayoutItem* item = rows_->takeAt(0)) {
    // A layout item does not own its widget, which is a child of list_. Deleting just the item
    // would leave the old row on screen.
    delete item->widget();
    delete item;
  }
  std::vector<QWidget*> lines;
  if (chairs.empty()) {
    lines.push_back(SettingsPage::note(QString::fromUtf8(ChairsTabTexts::noChairs), list_));
  }
  for (const SavedChair& chair : chairs) {
    lines.push_back(chairRow(chair));
  }
  for (QWidget* line : lines) {
    rows_->addWidget(line);
    // Shown now, not on the layout's next pass, so the tab is measured with them.
    line->show();
  }
  // Computes the new layout at once and tells the parent layout that the size hint changed, so the
  // owner can measure the tab as soon as true is returned.
  rows_->activate();
  list_->updateGeometry();
  return true;
}

QWidget* ChairsTab::chairRow(const SavedChair& chair) {
  auto* name = new QWidget(list_);
  name->setFixedWidth(nameWidth);
  auto* nameLayout = new QHBoxLayout(name);
  nameLayout->setContentsMargins(0, 0, 0, 0);
  nameLayout->setSpacing(0);
  QLabel* label = SettingsPage::plain(QString::fromStdString(ChairsTabTexts::rowName(chair)), name);
  QFont font = label->font();
  font.setWeight(chair.connected ? QFont::DemiBold : QFont::Normal);
  label->setFont(font);
  nameLayout->addWidget(label);
  if (chair.firmware) {
    QLabel* firmware =
        SettingsPage::plain(QStringLiteral("   ") + QString::fromStdString(*chair.firmware), name);
    firmware->setFont(SettingsLook::smallFont(firmware->font()));
    firmware->setForegroundRole(QPalette::PlaceholderText);
    nameLayout->addWidget(firmware, 0, Qt::AlignBaseline);
  }
  nameLayout->addStretch(1);

  const QString serial = QString::fromStdString(chair.serial);
  const QString chairName = QString::fromStdString(chair.label);
  // The callback is read when the button is clicked, so the owner may set it later.
  using Action = std::function<void(const std::string&)> ChairsTab::*;
  // Takes a pointer to the callback member, not the callback's present value. The serial is
  // captured by copy because `chair` refers to the caller's list, which may be gone by the time of
  // a click.
  auto button = [&](const QString& title, Action act) {
    auto* made = SettingsPage::button(
        title,
        [this, act, s = chair.serial] {
          if (this->*act) {
            (this->*act)(s);
          }
        },
        list_);
    // The buttons have the same titles in each row; the serial as object name and the chair's name
    // as accessible description tell them apart.
    made->setObjectName(serial);
    made->setAccessibleDescription(chairName);
    return made;
  };
  QPushButton* rename = button(QStringLiteral("Rena&me\u2026"), &ChairsTab::onRename);
  QPushButton* forget = button(QStringLiteral("&Forget\u2026"), &ChairsTab::onForget);
  buttons_[chair.serial] = {rename, forget};
  return SettingsPage::row({name, rename, forget}, list_);
}

void ChairsTab::showConnected(const std::string& firmwareLine, bool getKeysVisible,
                              const std::string& autoRecenterLine) {
  firmware_->setText(QString::fromStdString(firmwareLine));
  getKeys_->setVisible(getKeysVisible);
  autoRecenter_->setText(QString::fromStdString(autoRecenterLine));
  // An empty line hides the label, which is what autoRecenterLine gives while nothing is running.
  autoRecenter_->setVisible(!autoRecenterLine.empty());
}

QPushButton* ChairsTab::renameButton(const std::string& serial) const {
  auto it = buttons_.find(serial);
  return it == buttons_.end() ? nullptr : it->second.first;
}

QPushButton* ChairsTab::forgetButton(const std::string& serial) const {
  auto it = buttons_.find(serial);
  return it == buttons_.end() ? nullptr : it->second.second;
}

QStringList ChairsTab::rowTexts() const {
  QStringList texts;
  for (int i = 0; i < rows_->count(); ++i) {
    QWidget* line = rows_->itemAt(i)->widget();
    // The note is itself a label, while a chair's row is a container whose labels are joined. A
    // connected "Office" with firmware "1.2" gives "✓  Office   1.2"; button titles are left out,
    // as buttons are not labels.
    if (auto* note = qobject_cast<QLabel*>(line)) {
      texts << note->text();
      continue;
    }
    QString text;
    for (QLabel* label : line->findChildren<QLabel*>()) {
      text += label->text();
    }
    texts << text;
  }
  return texts;
}

}  // namespace oskavel
