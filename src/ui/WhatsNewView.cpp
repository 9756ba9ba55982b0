/*
 * Builds a fixed-size widget with a bold title above a read-only text view. The notes are laid out
 * first, then measured on a copy, and that height decides both the view's size and whether it
 * scrolls. The widget is returned without a parent, so the caller must take ownership of it.
 */
#include "ui/WhatsNewView.h"

#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

namespace oskavel {

namespace {

constexpr int titleGap = 6;
constexpr int minScrollHeight = 40;
constexpr int maxScrollHeight = 180;
constexpr double bulletIndent = 14;  // wrapped lines of a bullet line up after it
constexpr double paragraphSpacing = 3;

}  // namespace

QWidget* whatsNewView(const QString& text, int width) {
  auto* container = new QWidget;
  container->setAccessibleName(QStringLiteral("What's new in this version"));

  auto* title = new QLabel(QStringLiteral("What's new in this version"), container);
  title->setTextFormat(Qt::PlainText);
  title->setWordWrap(true);
  QFont bold = QApplication::font();
  bold.setBold(true);
  title->setFont(bold);

  auto* notes = new QTextBrowser(container);
  notes->setAccessibleName(QStringLiteral("Release notes"));
  notes->setReadOnly(true);
  notes->setOpenLinks(false);
  notes->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  notes->viewport()->setAutoFillBackground(false);
  notes->setFrameShape(QFrame::StyledPanel);
  notes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QFont small = QApplication::font();
  small.setPointSizeF(small.pointSizeF() * 0.85);
  notes->document()->setDefaultFont(small);
  notes->document()->setDocumentMargin(4);

  // Every line a paragraph whose wrapped lines hang behind the bullet.
  QTextCursor cursor(notes->document());
  QTextBlockFormat block;
  block.setLeftMargin(bulletIndent);
  // The negative indent cancels the left margin on the first line only: that line starts at 0 and
  // its wrapped lines at 14.
  block.setTextIndent(-bulletIndent);
  block.setBottomMargin(paragraphSpacing);
  const QStringList lines = text.split(QLatin1Char('\n'));
  for (qsizetype i = 0; i < lines.size(); ++i) {
    // A new document already holds one empty block, which takes the first line; inserting a block
    // there too would leave a blank paragraph on top.
    if (i > 0) {
      cursor.insertBlock();
    }
    cursor.setBlockFormat(block);
    cursor.insertText(lines[i]);
  }

  // Measured on a copy at the width the text gets beside a scroll bar (the view
  // itself sets its document's width from its own size).
  const int scrollBarWidth = notes->verticalScrollBar()->sizeHint().width();
  std::unique_ptr<QTextDocument> measure(notes->document()->clone());
  // The scroll bar's width is taken off even if the bar ends up hidden. Hidden, it leaves the text
  // more room, so the measured height errs on the tall side.
  measure->setTextWidth(width - scrollBarWidth - 2 * notes->frameWidth());
  const int textHeight = static_cast<int>(measure->size().height());
  // A text 100 high gives a view of 110 without a bar. One 200 high asks for 210, is held to 180
  // and gets the bar; one 20 high is raised to 40.
  const int scrollHeight = std::clamp(textHeight + 10, minScrollHeight, maxScrollHeight);
  notes->setVerticalScrollBarPolicy(textHeight + 10 > scrollHeight ? Qt::ScrollBarAlwaysOn
                                                                   : Qt::ScrollBarAlwaysOff);

  // The notes open at their first line.
  notes->moveCursor(QTextCursor::Start);
  notes->verticalScrollBar()->setValue(0);

  notes->setFixedHeight(scrollHeight);
  auto* column = new QVBoxLayout(container);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(titleGap);
  column->addWidget(title);
  column->addWidget(notes);
  container->setFixedWidth(width);
  container->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  return container;
}

}  // namespace oskavel
