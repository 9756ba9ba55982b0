#pragma once

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <QLocale>
#include <QString>

namespace oskavel::icu_text {

// ICU's locale for a Qt locale, by its BCP 47 tag (the root locale when ICU knows
// none of it).
icu::Locale locale(const QLocale& locale);

// Both hold UTF-16: the text is copied as it is.
inline QString toQString(const icu::UnicodeString& text) {
  return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

inline icu::UnicodeString fromQString(const QString& text) {
  return icu::UnicodeString(reinterpret_cast<const char16_t*>(text.utf16()),
                            static_cast<int32_t>(text.size()));
}

}  // namespace oskavel::icu_text
