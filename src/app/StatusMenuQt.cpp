/*
 * Lays the status menu's items out as lines of limited width and writes them into the actions of a
 * `QMenu`. `fill`, `update` and `shown` share `lay`, so they break lines alike for the same font.
 * `fill` makes new actions, while `update` rewrites those present if the laid-out lines match what
 * `read` finds in the menu; both go through `apply`. The action and the mode's value are kept on
 * the `QAction` itself, so the menu can be read back without a list beside it.
 */
#include "app/StatusMenuQt.h"

#include <QAction>
#include <QActionGroup>
#include <QFontMetrics>
#include <QKeySequence>
#include <QMenu>
#include <QStringList>

#include "platform/MnemonicText.h"

namespace oskavel {

namespace {

constexpr const char* actionProperty = "oskavelMenuAction";
constexpr const char* modeGroupName = "oskavelModes";
// Twenty lines' height of the menu's font, about 45 characters: the menu's status
// lines fit on one line, a paragraph does not.
constexpr int textHeights = 20;

// A shown line: the item, and its whole text where the line shows only part of it.
struct Line {
  MenuItem item;
  // Empty when nothing was cut; `apply` makes it the tooltip.
  std::string whole;
};

// A word too wide for a line (a path, an address) in pieces that fit, broken after a
// "/" or "-" where one is near.
QStringList pieces(const QString& word, const QFontMetrics& metrics, int width) {
  QStringList out;
  QString rest = word;
  // A single character wider than the line cannot be cut further, so the size test ends the loop
  // there.
  while (metrics.horizontalAdvance(rest) > width && rest.size() > 1) {
    // Starts at one, so each round takes at least one character off `rest` even when none fits.
    qsizetype fits = 1;
    while (fits < rest.size() && metrics.horizontalAdvance(rest.left(fits + 1)) <= width) {
      ++fits;
    }
    qsizetype cut = fits;
    // Only the back half of what fits is searched, to keep the piece from getting short: with 40
    // characters fitting, a break is accepted after the 40th down to the 21st.
    for (qsizetype i = fits; i > fits / 2; --i) {
      const QChar c = rest.at(i - 1);
      if (c == QLatin1Char('/') || c == QLatin1Char('-')) {
        cut = i;
        break;
      }
    }
    out << rest.left(cut);
    rest = rest.mid(cut);
  }
  out << rest;
  return out;
}

std::vector<Line> lay(const std::vector<MenuItem>& items, const QFontMetrics& metrics) {
  const int width = StatusMenuQt::textWidth(metrics);
  std::vector<Line> lines;
  for (const MenuItem& item : items) {
    const QString text = QString::fromStdString(item.title);
    if (item.separator || metrics.horizontalAdvance(text) <= width) {
      lines.push_back({item, {}});
      continue;
    }
    if (item.enabled()) {
      // Something to choose stays one line: cut short, whole in the tooltip.
      MenuItem cut = item;
      cut.title = metrics.elidedText(text, Qt::ElideRight, width).toStdString();
      lines.push_back({cut, item.title});
      continue;
    }
    // Words onto lines, as a label wraps them.
    QStringList wrapped;
    QString current;
    // Words, each with the separator that joins it to the one before: a space, or
    // nothing for the pieces of a word broken up.
    std::vector<std::pair<QString, QString>> words;
    // Empty parts are skipped, so a run of spaces becomes a single one in wrapped text.
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
      const QStringList parts = pieces(word, metrics, width);
      for (qsizetype p = 0; p < parts.size(); ++p) {
        words.emplace_back(p == 0 ? QStringLiteral(" ") : QString(), parts[p]);
      }
    }
    for (size_t i = 0; i < words.size(); ++i) {
      const QString candidate =
          current.isEmpty() ? words[i].second : current + words[i].first + words[i].second;
      // The first word of a line is taken unmeasured, since `pieces` has already cut it to size;
      // otherwise an empty line could be put out before it.
      if (current.isEmpty() || metrics.horizontalAdvance(candidate) <= width) {
        current = candidate;
        continue;
      }
      wrapped << current;
      current = words[i].second;
      // With `wrappedLines` at 3, this holds once two lines are full. `current` already has word
      // `i`, so the rest is joined from `i + 1` and the loop is left, which keeps the paragraph at
      // three lines.
      if (wrapped.size() == StatusMenuQt::wrappedLines - 1) {
        // The last line takes the rest, cut short where it does not fit.
        for (size_t j = i + 1; j < words.size(); ++j) {
          current += words[j].first + words[j].second;
        }
        break;
      }
    }
    wrapped << current;
    // Settled over all the lines before the first is stored, so that each line of a shortened
    // paragraph gets the whole text as its tooltip, not just the one that was cut.
    bool cutShort = false;
    for (QString& line : wrapped) {
      const QString elided = metrics.elidedText(line, Qt::ElideRight, width);
      cutShort |= elided != line;
      line = elided;
    }
    for (qsizetype i = 0; i < wrapped.size(); ++i) {
      // The first line keeps the item's other fields and the following ones are plain lines. Items
      // that reach this point have no action, so no command is lost or repeated.
      MenuItem part = i == 0 ? item : MenuItem::line({});
      part.title = wrapped[i].toStdString();
      lines.push_back({part, cutShort ? item.title : std::string()});
    }
  }
  return lines;
}

// The group is made on first use as a child of the menu: `modeGroup` finds it there by name, it
// outlasts `menu.clear()`, and Qt deletes it with the menu.
QActionGroup& modes(QMenu& menu) {
  if (QActionGroup* group = StatusMenuQt::modeGroup(menu)) {
    return *group;
  }
  auto* group = new QActionGroup(&menu);
  group->setObjectName(QLatin1String(modeGroupName));
  group->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
  return *group;
}

// Serves new actions and reused ones, so it must also undo what an earlier item left: a former
// mode entry loses its group and check mark, and an empty shortcut clears the old one.
void apply(QMenu& menu, QAction& action, const Line& line) {
  const MenuItem& item = line.item;
  const QString title = MnemonicText::asWritten(QString::fromStdString(item.title));
  if (action.text() != title) {
    action.setText(title);
  }
  const bool mode = item.action == MenuAction::setMode;
  // Comes before the check mark is set below, as only a checkable action can be checked.
  if (action.isCheckable() != mode) {
    action.setCheckable(mode);
  }
  QActionGroup& group = modes(menu);
  if (mode && action.actionGroup() != &group) {
    group.addAction(&action);
  } else if (!mode && action.actionGroup()) {
    action.actionGroup()->removeAction(&action);
  }
  // Checking one action of the exclusive group unchecks the one before, so an action reached later
  // may already be in the right state.
  if (action.isChecked() != item.checked) {
    action.setChecked(item.checked);
  }
  const QKeySequence shortcut(QString::fromStdString(item.shortcut));
  if (action.shortcut() != shortcut) {
    action.setShortcut(shortcut);
  }
  const QString tip = QString::fromStdString(line.whole);
  if (action.toolTip() != tip) {
    action.setToolTip(tip);
  }
  action.setProperty(actionProperty, static_cast<int>(item.action));
  action.setData(QString::fromStdString(item.represented));
  action.setEnabled(item.enabled());
}

std::vector<MenuItem> itemsOf(const std::vector<Line>& lines) {
  std::vector<MenuItem> items;
  items.reserve(lines.size());
  for (const Line& line : lines) {
    items.push_back(line.item);
  }
  return items;
}

}  // namespace

// Tied to the font's height, so the limit grows with the font: a height of 18 pixels allows 360.
int StatusMenuQt::textWidth(const QFontMetrics& metrics) {
  return metrics.height() * textHeights;
}

std::vector<MenuItem> StatusMenuQt::shown(const std::vector<MenuItem>& items,
                                          const QFontMetrics& metrics) {
  return itemsOf(lay(items, metrics));
}

QActionGroup* StatusMenuQt::modeGroup(const QMenu& menu) {
  // Looks only at the menu's own children, so a group of the same name inside a submenu is not
  // taken for this one.
  return menu.findChild<QActionGroup*>(QLatin1String(modeGroupName), Qt::FindDirectChildrenOnly);
}

void StatusMenuQt::fill(QMenu& menu, const std::vector<MenuItem>& items) {
  menu.clear();
  // A shortened line carries its whole text as its tooltip.
  menu.setToolTipsVisible(true);
  for (const Line& line : lay(items, menu.fontMetrics())) {
    if (line.item.separator) {
      menu.addSeparator();
      continue;
    }
    QAction* action = menu.addAction(QString());
    apply(menu, *action, line);
  }
}

bool StatusMenuQt::update(QMenu& menu, const std::vector<MenuItem>& items) {
  const std::vector<Line> lines = lay(items, menu.fontMetrics());
  // Compared after the layout: a status that grows from one line to two changes the count and
  // forces a refill, even if the items passed in kept their places.
  if (!StatusMenu::samePlaces(read(menu), itemsOf(lines))) {
    fill(menu, items);
    return false;
  }
  const auto actions = menu.actions();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].item.separator) {
      // The same index fits both lists because `read` gives one item per action and `samePlaces`
      // has found the sizes and separators equal.
      apply(menu, *actions[static_cast<int>(i)], lines[i]);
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
    // This is the text as displayed, so a wrapped or shortened line does not compare equal to the
    // item it was made from; its full text stays in the tooltip.
    item.title = MnemonicText::fromShown(action->text()).toStdString();
    item.action = actionOf(*action);
    item.represented = representedOf(*action);
    item.checked = action->isChecked();
    // The portable form is the one `MenuItem` uses, "Ctrl+Alt+R", whatever the platform or
    // language displays.
    item.shortcut = action->shortcut().toString(QKeySequence::PortableText).toStdString();
    items.push_back(item);
  }
  return items;
}

MenuAction StatusMenuQt::actionOf(const QAction& action) {
  const QVariant value = action.property(actionProperty);
  // An action that `apply` never handled has no such property and counts as a line without an
  // action.
  return value.isValid() ? static_cast<MenuAction>(value.toInt()) : MenuAction::none;
}

std::string StatusMenuQt::representedOf(const QAction& action) {
  return action.data().toString().toStdString();
}

}  // namespace oskavel
