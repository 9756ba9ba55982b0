#include "app/StatusMenuQt.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMenu>
#include <QStringList>
#include <QStyleOptionMenuItem>

namespace oskavel {
namespace {

using Status = MenuSnapshot::Status;

std::vector<QAction*> modeActions(const QMenu& menu) {
  std::vector<QAction*> modes;
  for (QAction* action : menu.actions()) {
    if (StatusMenuQt::actionOf(*action) == MenuAction::setMode) {
      modes.push_back(action);
    }
  }
  return modes;
}

// Exposes how the style is asked to draw an item.
class InspectedMenu : public QMenu {
 public:
  QStyleOptionMenuItem optionOf(QAction* action) const {
    QStyleOptionMenuItem option;
    initStyleOption(&option, action);
    return option;
  }
};

TEST(StatusMenuQt, TheFourModesAreRadioItemsOfOneExclusiveGroup) {
  InspectedMenu menu;
  MenuSnapshot snapshot;
  snapshot.mode = Mode::mouse;
  StatusMenuQt::fill(menu, StatusMenu::build(snapshot));
  QActionGroup* group = StatusMenuQt::modeGroup(menu);
  ASSERT_NE(group, nullptr);
  EXPECT_TRUE(group->isExclusive());
  const auto modes = modeActions(menu);
  ASSERT_EQ(modes.size(), 4u);
  for (QAction* action : modes) {
    EXPECT_EQ(action->actionGroup(), group) << action->text().toStdString();
    EXPECT_EQ(menu.optionOf(action).checkType, QStyleOptionMenuItem::Exclusive)
        << "drawn as a radio item";
  }
  EXPECT_EQ(group->checkedAction(), modes[1]);
  for (QAction* action : menu.actions()) {
    if (!modes.empty() && StatusMenuQt::actionOf(*action) != MenuAction::setMode) {
      EXPECT_EQ(action->actionGroup(), nullptr);
      EXPECT_FALSE(action->isCheckable());
    }
  }

  // Choosing one unchecks the others; choosing the checked one keeps it.
  modes[3]->trigger();
  EXPECT_EQ(group->checkedAction(), modes[3]);
  modes[3]->trigger();
  EXPECT_EQ(group->checkedAction(), modes[3]);

  // Patched in place and refilled, the group stays one and holds the four.
  snapshot.mode = Mode::wasd;
  EXPECT_TRUE(StatusMenuQt::update(menu, StatusMenu::build(snapshot)));
  EXPECT_EQ(group->checkedAction(), modes[2]);
  snapshot.status = Status::running;
  EXPECT_FALSE(StatusMenuQt::update(menu, StatusMenu::build(snapshot)));
  ASSERT_EQ(StatusMenuQt::modeGroup(menu), group);
  EXPECT_EQ(group->actions().size(), 4);
  EXPECT_EQ(group->checkedAction()->text(), QStringLiteral("WASD (games)"));
}

// Lines that only inform wrap within the menu's compact width, so a long one never
// sets how wide the menu is.
TEST(StatusMenuQt, LongLinesWrapOrShortenWithinTheCompactWidth) {
  QMenu plain;
  MenuSnapshot snapshot;
  snapshot.status = Status::running;
  snapshot.label = "Oskavel 1";
  StatusMenuQt::fill(plain, StatusMenu::build(snapshot));
  const int width = StatusMenuQt::textWidth(plain.fontMetrics());

  const std::string wifi = "Wi-Fi: talking to Oskavel\u2026 (keep the cable plugged in)";
  const std::string server =
      "The key server answered: this chair's serial number is not registered yet. Ask "
      "Varnel to register it, then try again, or import the keys by hand from the file "
      "that came with the chair. The server keeps no record of this request.";
  struct Case {
    const char* name;
    std::function<void(MenuSnapshot&)> set;
    std::string text;
    bool whole;  // shown whole over its lines (else cut short, whole in the tooltip)
  } cases[] = {
      {"the Wi-Fi line", [](MenuSnapshot& s) { s.wifiBusy = true; }, wifi, true},
      {"a server's long message",
       [&](MenuSnapshot& s) {
         s.status = Status::needsKeys;
         s.keyFetchMessage = server;
       },
       server, false},
      {"a save problem with a long path",
       [](MenuSnapshot& s) {
         s.saveProblem = "/home/someone/.local/share/Oskavel/sessions.json: Read-only file system";
       },
       "\u26A0 Oskavel can't save your activity: "
       "/home/someone/.local/share/Oskavel/sessions.json: Read-only file system",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MenuSnapshot s = snapshot;
    c.set(s);
    QMenu menu;
    StatusMenuQt::fill(menu, StatusMenu::build(s));
    const auto actions = menu.actions();
    for (QAction* action : actions) {
      EXPECT_LE(menu.fontMetrics().horizontalAdvance(action->text()), width)
          << action->text().toStdString();
    }
    // The line's first words start it; its other lines follow, disabled.
    const QString opening = QString::fromStdString(c.text).section(QLatin1Char(' '), 0, 1);
    qsizetype at = 0;
    while (at < actions.size() && !actions[at]->text().startsWith(opening)) {
      ++at;
    }
    ASSERT_LT(at, actions.size());
    QStringList parts;
    for (qsizetype i = at; i < actions.size() && parts.size() < StatusMenuQt::wrappedLines; ++i) {
      if (actions[i]->isSeparator() || actions[i]->isEnabled() ||
          parts.join(QString()).remove(QLatin1Char(' ')) ==
              QString::fromStdString(c.text).remove(QLatin1Char(' '))) {
        break;
      }
      parts << actions[i]->text();
    }
    EXPECT_GE(parts.size(), 2) << "wrapped";
    if (c.whole) {
      // Not a character lost (a path broken across lines has no space where it broke).
      EXPECT_EQ(parts.join(QString()).remove(QLatin1Char(' ')),
                QString::fromStdString(c.text).remove(QLatin1Char(' ')));
    } else {
      EXPECT_EQ(parts.size(), StatusMenuQt::wrappedLines);
      EXPECT_TRUE(parts.last().endsWith(QChar(0x2026))) << "cut short with an ellipsis";
      EXPECT_EQ(actions[at]->toolTip().toStdString(), c.text) << "whole in the tooltip";
    }
    EXPECT_LE(menu.sizeHint().width(), plain.sizeHint().width() + width / 4)
        << "as wide as the menu without the long line, give or take";
    // An open menu showing the wrapped line is patched in place, second after second.
    EXPECT_TRUE(StatusMenuQt::update(menu, StatusMenu::build(s)));
  }
}

}  // namespace
}  // namespace oskavel
