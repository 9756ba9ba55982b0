/*
 * Shows the mark, a status line and a menu button in a small window, and passes clicks and close
 * requests on through callbacks. The setters feed the mark and the labels. A close is refused and
 * handed to onCloseRequest, unless eventFilter() has just seen the application quit or the session
 * is being saved. Palette and font changes come back through changeEvent() to restyle the note.
 */
#include "app/NoTrayWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTimer>

#include "app/MarkInk.h"
#include "ui/SettingsLook.h"

namespace oskavel {

namespace {
// The mark at twice the tray's size: a window has room for it.
constexpr int markPoints = 44;
}  // namespace

MarkView::MarkView(QWidget* parent) : QWidget(parent) {
  setAccessibleName(QStringLiteral("Oskavel"));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// An equal picture returns early, so repeated updates cost no repaint.
void MarkView::setPicture(const MarkPicture& picture) {
  if (picture == picture_) {
    return;
  }
  picture_ = picture;
  setAccessibleDescription(picture.disabled ? QStringLiteral("Inactive") : QString());
  update();
}

QSize MarkView::sizeHint() const {
  return {markPoints, markPoints};
}

void MarkView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QPalette& p = palette();
  // With a background given, MarkInk::on() returns no outline. The ink is worked out at each
  // paint, so it follows the palette without being stored.
  const MarkInk ink = MarkInk::on(p.color(QPalette::Window), p.color(QPalette::WindowText));
  const int side = std::min(width(), height());
  const QRect square((width() - side) / 2, (height() - side) / 2, side, side);
  painter.drawImage(square,
                    OskavelMark::picture(square.size(), devicePixelRatioF(), ink, picture_));
}

MenuButton::MenuButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {}

QSize MenuButton::sizeHint() const {
  QSize size = QPushButton::sizeHint();
  // The base hint leaves room for the arrow only when a QMenu is set on the button, and none is.
  size.rwidth() += style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, this);
  return size;
}

void MenuButton::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  // Set by hand for the same reason: without a QMenu of its own, the button would be drawn with no
  // arrow.
  option.features |= QStyleOptionButton::HasMenu;
  painter.drawControl(QStyle::CE_PushButton, option);
}

QString NoTrayWindow::noteText() {
  return QStringLiteral("No system tray was found, so Oskavel's menu is here.");
}

NoTrayWindow::NoTrayWindow() {
  setWindowTitle(QStringLiteral("Oskavel"));
  mark_ = new MarkView(this);
  title_ = new QLabel(this);
  title_->setTextFormat(Qt::PlainText);
  title_->hide();
  status_ = new QLabel(this);
  status_->setTextFormat(Qt::PlainText);
  status_->setWordWrap(true);
  // Room for the longest status line on one line, so the window keeps its width.
  status_->setMinimumWidth(status_->fontMetrics().horizontalAdvance(
      QStringLiteral("Looking for Oskavel\u2026 (plug in its USB cable)")));
  menuButton_ = new MenuButton(QStringLiteral("&Menu"), this);
  menuButton_->setAccessibleDescription(QStringLiteral("Opens Oskavel's menu"));
  // Outside a dialog this is off by default, and Enter would not click the focused button.
  menuButton_->setAutoDefault(true);
  note_ = new QLabel(noteText(), this);
  note_->setTextFormat(Qt::PlainText);
  note_->setWordWrap(true);

  auto* layout = new QGridLayout(this);
  // The window takes the layout's size hint and cannot be resized by hand, so it grows and shrinks
  // with its labels.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->setHorizontalSpacing(12);
  layout->addWidget(mark_, 0, 0, 2, 1, Qt::AlignTop);
  auto* statusRow = new QHBoxLayout();
  statusRow->setSpacing(4);
  statusRow->addWidget(title_);
  statusRow->addWidget(status_, 1);
  layout->addLayout(statusRow, 0, 1);
  layout->addWidget(menuButton_, 1, 1, Qt::AlignLeft | Qt::AlignTop);
  layout->addWidget(note_, 2, 0, 1, 2);
  layout->setRowMinimumHeight(2, 0);
  layout->setVerticalSpacing(8);
  QObject::connect(menuButton_, &QPushButton::clicked, this, [this] {
    // Looked up at each click, so the callback may be set after construction or left empty.
    if (onMenu) {
      onMenu();
    }
  });
  menuButton_->setFocus();
  // Needs note_, so it comes after the labels are made.
  applyLook();
  if (QCoreApplication::instance()) {
    QCoreApplication::instance()->installEventFilter(this);
  }
}

// Watches only: the base class's answer lets the event go on to the application.
bool NoTrayWindow::eventFilter(QObject* watched, QEvent* event) {
  // Something quits the application the Qt way (QCoreApplication::quit): Qt first
  // closes every window, and this one must not stand in the way. Should the quit not
  // happen after all, the next turn of the event loop clears the mark.
  if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit) {
    quitting_ = true;
    // With this window as the timer's context, the call is dropped if the window is destroyed
    // first.
    QTimer::singleShot(0, this, [this] { quitting_ = false; });
  }
  return QWidget::eventFilter(watched, event);
}

void NoTrayWindow::setPicture(const MarkPicture& picture) {
  mark_->setPicture(picture);
}

void NoTrayWindow::setStatus(const QString& text) {
  status_->setText(text);
  mark_->setToolTip(text);
}

void NoTrayWindow::setTitle(const QString& text) {
  title_->setText(text);
  // A hidden label takes no room in the row, so the status moves up beside the mark.
  title_->setVisible(!text.isEmpty());
}

void NoTrayWindow::closeEvent(QCloseEvent* event) {
  // Quitting already, or the session is ending: nothing to ask.
  if (quitting_ || (qApp && qApp->isSavingSession())) {
    event->accept();
    return;
  }
  // Refused before the callback runs, so the window stays open even where no callback is set.
  event->ignore();
  if (onCloseRequest) {
    onCloseRequest();
  }
}

void NoTrayWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) {
    // This restyles the note alone, whose own change events do not come back here, so there is no
    // loop.
    applyLook();
  }
}

void NoTrayWindow::applyLook() {
  const SettingsLook look(palette());
  QPalette notePalette = note_->palette();
  notePalette.setColor(QPalette::WindowText, look.secondary);
  note_->setPalette(notePalette);
  // Derived from the window's font, not the note's, so repeated calls do not build on an already
  // changed font.
  note_->setFont(SettingsLook::smallFont(font()));
}

}  // namespace oskavel
