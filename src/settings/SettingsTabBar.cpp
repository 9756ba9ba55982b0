/*
 * Draws and sizes the tabs itself and leaves selection, shortcuts and accessibility to QTabBar.
 * tabSizeHint() reserves the space that paintEvent() fills, icon above title, so both must use the
 * same padding and gap. Home and End go through setCurrentIndex(), which signals a change as a
 * click does.
 */
#include "settings/SettingsTabBar.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QWheelEvent>
#include <algorithm>

#include "settings/SettingsPage.h"
#include "settings/TabIcons.h"
#include "ui/SettingsLook.h"

namespace oskavel {

SettingsTabBar::SettingsTabBar(QWidget* parent) : QTabBar(parent) {
  setDrawBase(false);
  setExpanding(false);
  setDocumentMode(true);
  setUsesScrollButtons(false);
  setElideMode(Qt::ElideNone);
  setIconSize(QSize(TabIcons::size, TabIcons::size));
  setAttribute(Qt::WA_Hover);
  setFocusPolicy(Qt::TabFocus);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Measures the title without its mnemonic mark, which is never drawn as a character. A title 60
// wide, wider than the icon, gives 60 + 4 * 6 = 84; one of 40 gives 64, raised to 68.
QSize SettingsTabBar::tabSizeHint(int index) const {
  const QFontMetrics metrics(font());
  const int textWidth = metrics.horizontalAdvance(SettingsPage::withoutMnemonic(tabText(index)));
  const int width = std::max(minimumWidth, std::max(textWidth, iconSize().width()) + 4 * padding);
  const int height = padding + iconSize().height() + gap + metrics.height() + padding;
  return {width, height};
}

// Equal to the full hint, so tabs are not squeezed below their titles, which are not elided.
QSize SettingsTabBar::minimumTabSizeHint(int index) const {
  return tabSizeHint(index);
}

void SettingsTabBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const SettingsLook look(palette());
  QStyleOption option;
  option.initFrom(this);
  const bool underline = style()->styleHint(QStyle::SH_UnderlineShortcut, &option, this) != 0;
  // -1 matches no tab, so nothing is lit once the pointer has left.
  const int hovered = underMouse() ? tabAt(mapFromGlobal(QCursor::pos())) : -1;
  const QFontMetrics metrics(font());

  for (int i = 0; i < count(); ++i) {
    const QRectF tab = QRectF(tabRect(i)).adjusted(2, 2, -2, -2);
    const bool chosen = i == currentIndex();
    if (chosen || (i == hovered && isTabEnabled(i))) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(SettingsLook::faded(look.label, chosen ? (look.dark ? 0.16 : 0.1) : 0.05));
      painter.drawRoundedRect(tab, 7, 7);
    }
    if (chosen && hasFocus()) {
      painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
      // The 2 wide pen is centred on a path 1 inside the ground, so the ring's outer edge meets
      // the ground's edge; radius 6 is 7 less that inset.
      painter.setBrush(Qt::NoBrush);
      painter.drawRoundedRect(tab.adjusted(1, 1, -1, -1), 6, 6);
    }

    // QRect::center() rounds down, hence the + 1: in a 68 wide tab at 0 the centre is 33, and a 24
    // wide icon starts at 33 - 12 + 1 = 22, with 22 left on either side.
    const QRect iconRect(tabRect(i).center().x() - iconSize().width() / 2 + 1,
                         tabRect(i).top() + padding, iconSize().width(), iconSize().height());
    const QIcon::Mode mode = !isTabEnabled(i) ? QIcon::Disabled : QIcon::Normal;
    tabIcon(i).paint(&painter, iconRect, Qt::AlignCenter, mode);

    QColor ink = look.label;
    if (!chosen) {
      ink = SettingsLook::faded(ink, 0.78);
    }
    // Tested last so that the disabled colour wins over the other two.
    if (!isTabEnabled(i)) {
      ink = look.secondary;
    }
    painter.setPen(ink);
    painter.setFont(font());
    const QRect textRect(tabRect(i).left(), iconRect.bottom() + 1 + gap, tabRect(i).width(),
                         metrics.height());
    painter.drawText(
        textRect,
        Qt::AlignHCenter | Qt::AlignTop | (underline ? Qt::TextShowMnemonic : Qt::TextHideMnemonic),
        tabText(i));
  }
}

void SettingsTabBar::keyPressEvent(QKeyEvent* event) {
  if (event->key() != Qt::Key_Home && event->key() != Qt::Key_End) {
    QTabBar::keyPressEvent(event);
    return;
  }
  // The first or the last tab that can be chosen.
  const bool first = event->key() == Qt::Key_Home;
  // With four tabs and the last disabled, End tries 3, then settles on 2; if none qualifies, the
  // selection stays.
  for (int n = 0; n < count(); ++n) {
    const int i = first ? n : count() - 1 - n;
    if (isTabEnabled(i) && isTabVisible(i)) {
      setCurrentIndex(i);
      break;
    }
  }
}

void SettingsTabBar::wheelEvent(QWheelEvent* event) {
  // The chair itself scrolls: leaning with the pointer over the tabs must not turn
  // the pages.
  event->ignore();
}

}  // namespace oskavel
