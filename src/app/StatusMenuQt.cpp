/*
 * Carries menu items into a QMenu and back. Filling creates one action per item; updating first
 * reads the menu back into items and, if the layout still matches, rewrites the existing actions
 * in place. Both go through apply, which stores the menu action in a dynamic property and the
 * represented value in the action's data, where the read functions find them again.
 */
#include "app/StatusMenuQt.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

#include "platform/MnemonicText.h"

namespace oskavel {

namespace {

constexpr const char* actionProperty = "oskavelMenuAction";

void apply(QAction& action, const MenuItem& item) {
  const QString title = MnemonicText::asWritten(QString::fromStdString(item.title));
  // Text, check state and shortcut are written only when they differ, so an open menu is not
  // disturbed by values it already shows.
  if (action.text() != title) {
    action.setText(title);
  }
  const bool checkable = item.action == MenuAction::setMode;
  // Set before the check mark, because only a checkable action can show one.
  if (action.isCheckable() != checkable) {
    action.setCheckable(checkable);
  }
  if (action.isChecked() != item.checked) {
    action.setChecked(item.checked);
  }
  const QKeySequence shortcut(QString::fromStdString(item.shortcut));
  if (action.shortcut() != shortcut) {
    action.setShortcut(shortcut);
  }
  action.setProperty(actionProperty, static_cast<int>(item.action));
  action.setData(QString::fromStdString(item.represented));
  action.setEnabled(item.enabled());
}

}  // namespace

void StatusMenuQt::fill(QMenu& menu, const std::vector<MenuItem>& items) {
  // Deletes the actions the menu owns, so a QAction pointer kept from before a refill must not be
  // used afterwards.
  menu.clear();
  for (const auto& item : items) {
    if (item.separator) {
      menu.addSeparator();
      continue;
    }
    QAction* action = menu.addAction(QString());
    apply(*action, item);
  }
}

bool StatusMenuQt::update(QMenu& menu, const std::vector<MenuItem>& items) {
  if (!StatusMenu::samePlaces(read(menu), items)) {
    fill(menu, items);
    return false;
  }
  const auto actions = menu.actions();
  for (size_t i = 0; i < items.size(); ++i) {
    if (!items[i].separator) {
      // The index fits both lists because samePlaces has confirmed equal length and matching
      // separators.
      apply(*actions[static_cast<int>(i)], items[i]);
    }
  }
  return true;
}

std::vector<MenuItem> StatusMenuQt::read(const QMenu& menu) {
  std::vector<MenuItem> items;
  for (const QAction* action : menu.actions()) {
    if (action->isSeparator()) {
      items.push_back(MenuItem::divider());
      continue;
    }
    MenuItem item;
    item.title = MnemonicText::fromShown(action->text()).toStdString();
    item.action = actionOf(*action);
    item.represented = representedOf(*action);
    item.checked = action->isChecked();
    // PortableText keeps the "Ctrl+Alt+R" form in any user language, matching what the items were
    // written with.
    item.shortcut = action->shortcut().toString(QKeySequence::PortableText).toStdString();
    items.push_back(item);
  }
  return items;
}

MenuAction StatusMenuQt::actionOf(const QAction& action) {
  const QVariant value = action.property(actionProperty);
  // An action that apply never touched has no such property and reads as none.
  return value.isValid() ? static_cast<MenuAction>(value.toInt()) : MenuAction::none;
}

std::string StatusMenuQt::representedOf(const QAction& action) {
  return action.data().toString().toStdString();
}

}  // namespace oskavel
