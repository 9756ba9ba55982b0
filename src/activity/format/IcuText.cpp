/*
 * Builds ICU's locale from Qt's language tag; status must start clear, since ICU calls do nothing
 * after a failure.
 */
#include "activity/format/IcuText.h"

namespace oskavel::icu_text {

icu::Locale locale(const QLocale& locale) {
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale icu = icu::Locale::forLanguageTag(locale.bcp47Name().toStdString(), status);
  return U_FAILURE(status) ? icu::Locale::getRoot() : icu;
}

}  // namespace oskavel::icu_text
