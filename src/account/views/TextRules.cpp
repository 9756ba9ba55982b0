/*
 * Trims, counts and flattens text with stateless functions that leave their argument unchanged.
 */
#include "account/views/TextRules.h"

#include <QList>
#include <QTextBoundaryFinder>

namespace oskavel {

namespace {
bool isBlank(QChar c) {
  return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}
}  // namespace

QString TextRules::trimBlanks(const QString& text) {
  qsizetype start = 0;
  qsizetype end = text.size();
  while (start < end && isBlank(text[start])) {
    ++start;
  }
  // Stopping at start keeps the length at 0 for a text of blanks only; mid() would take a negative
  // length as "the rest".
  while (end > start && isBlank(text[end - 1])) {
    --end;
  }
  return text.mid(start, end - start);
}

int TextRules::graphemes(const QString& text) {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  int count = 0;
  // Each move ends one grapheme, so moves equal characters; an empty text gives -1 at once and
  // counts 0.
  while (finder.toNextBoundary() != -1) {
    ++count;
  }
  return count;
}

int TextRules::digits(const QString& text) {
  int count = 0;
  // Goes by code points, so a digit stored as a surrogate pair counts once.
  for (char32_t c : text.toUcs4()) {
    if (QChar::isNumber(c)) {
      ++count;
    }
  }
  return count;
}

QString TextRules::oneLine(const QString& text) {
  QString line = text;
  for (QChar& c : line) {
    if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
        c == QChar::ParagraphSeparator) {
      c = QLatin1Char(' ');
    }
  }
  return line;
}

}  // namespace oskavel
