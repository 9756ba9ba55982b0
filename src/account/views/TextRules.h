#pragma once

#include <QString>

namespace oskavel {

// How the account's views measure what the user types.
struct TextRules {
  // Spaces and tabs cut from both ends; line breaks stay.
  static QString trimBlanks(const QString& text);
  // Characters as the user sees them: "é" typed as e and an accent, or a flag, is one.
  static int graphemes(const QString& text);
  // The characters that are numbers in the Unicode sense; the rest is ignored.
  static int digits(const QString& text);
  // A name or code from the backend as one line: line breaks, tabs and other control
  // characters become spaces.
  static QString oneLine(const QString& text);
};

}  // namespace oskavel
