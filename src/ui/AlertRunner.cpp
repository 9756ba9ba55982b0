#include "ui/AlertRunner.h"

#include <QCursor>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <vector>

#include "platform/MnemonicText.h"
#include "ui/WhatsNewView.h"

namespace oskavel {

namespace {

// Puts `view` under the informative text, above the buttons; false when the box has
// no place for it.
bool addAccessory(QMessageBox& box, QWidget* view) {
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  auto* buttonBox = box.findChild<QDialogButtonBox*>();
  if (!grid || !buttonBox) {
    return false;
  }
  int row = 0;
  int column = 0;
  int rowSpan = 0;
  int columnSpan = 0;
  grid->getItemPosition(grid->indexOf(buttonBox), &row, &column, &rowSpan, &columnSpan);
  grid->removeWidget(buttonBox);
  grid->addWidget(view, row, 1, 1, grid->columnCount() - 1);
  grid->addWidget(buttonBox, row + 1, column, rowSpan, columnSpan);
  return true;
}

}  // namespace

std::function<void(QMessageBox&)>& AlertRunner::beforeRunHook() {
  static std::function<void(QMessageBox&)> hook;
  return hook;
}

int AlertRunner::runInFront(const Alert& alert) {
  QMessageBox box;
  box.setWindowTitle(QStringLiteral("Oskavel"));
  // Alerts show texts from servers, files and the update feed: as written, never as
  // markup (a rich text could load images or links from anywhere).
  box.setTextFormat(Qt::PlainText);
  box.setText(alert.messageText);
  box.setInformativeText(alert.informativeText);
  for (auto* label : box.findChildren<QLabel*>()) {
    label->setTextFormat(Qt::PlainText);
  }
  switch (alert.style) {
    case Alert::Style::informational:
      box.setIcon(QMessageBox::Information);
      break;
    case Alert::Style::warning:
      box.setIcon(QMessageBox::Warning);
      break;
    case Alert::Style::critical:
      box.setIcon(QMessageBox::Critical);
      break;
  }
  const QStringList titles =
      alert.buttons.isEmpty() ? QStringList{QStringLiteral("OK")} : alert.buttons;
  std::vector<QPushButton*> buttons;
  for (int i = 0; i < titles.size(); ++i) {
    // The first button answers the action; a second one titled "Cancel" also answers Escape.
    auto role = i == 0 ? QMessageBox::AcceptRole
                       : (titles[i] == QStringLiteral("Cancel") ? QMessageBox::RejectRole
                                                                : QMessageBox::ActionRole);
    // A title's "&" is shown as written, not taken for a mnemonic.
    buttons.push_back(box.addButton(MnemonicText::asWritten(titles[i]), role));
  }
  box.setDefaultButton(buttons.front());
  if (!alert.news.isEmpty()) {
    QWidget* news = whatsNewView(alert.news);
    if (!addAccessory(box, news)) {
      delete news;
    }
  }
  if (alert.accessory) {
    addAccessory(box, alert.accessory);
  }

  // A tray application has no window of its own in front: raise the alert above
  // everything and centre it on the screen under the pointer.
  box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
  box.adjustSize();
  QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
  if (!screen) {
    screen = QGuiApplication::primaryScreen();
  }
  if (screen) {
    box.move(screen->availableGeometry().center() - box.rect().center());
  }
  box.show();
  box.raise();
  box.activateWindow();
  if (alert.focus) {
    alert.focus->setFocus();
  }
  if (beforeRunHook()) {
    beforeRunHook()(box);
  }
  box.exec();
  if (alert.accessory) {
    // Back to the caller, who reads it and lets it go.
    alert.accessory->hide();
    alert.accessory->setParent(nullptr);
  }

  auto clicked = box.clickedButton();
  for (size_t i = 0; i < buttons.size(); ++i) {
    if (buttons[i] == clicked) {
      return Alert::firstButton + static_cast<int>(i);
    }
  }
  // Closed without a button (Escape with no "Cancel"): the last button's answer.
  return Alert::firstButton + static_cast<int>(buttons.size()) - 1;
}

}  // namespace oskavel
