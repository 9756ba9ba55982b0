#pragma once

#include <QLocale>
#include <QString>
#include <cstdint>

#include "activity/ChairSession.h"
#include "base/Date.h"

namespace oskavel {

// The texts of the Activity window. Each call reads the locale afresh (the user's by
// default), so the texts follow a change of language or region; dates are shown in
// the system's time zone, in the order and words of the locale (ICU's patterns).
struct Fmt {
  // Which lengths a distance is told in: the locale's, or metres whatever the locale
  // (beside texts that speak in centimetres).
  enum class Units { locale, metric };

  // The count with the locale's digit grouping.
  static QString integer(int64_t n, const QLocale& locale = QLocale());
  // Metres and kilometres, or feet and miles where the locale measures in miles:
  // the small unit in whole numbers, the large one with up to two fraction digits.
  static QString distance(double meters, const QLocale& locale = QLocale(),
                          Units units = Units::locale);
  // Whole minutes ("<1 min", "59 min"), or hours and minutes ("1 h 0 min").
  static QString minutes(double seconds);
  // The session's day and start time, then its end time: "Wed, Mar 5, 9:10 AM–10:40 AM".
  static QString sessionRange(const ChairSession& session, const QLocale& locale = QLocale());
  // How far the date is from now, in full words of the locale: "3 minutes ago",
  // "vor 3 Minuten". A time ahead is rounded up ("in 5 minutes" for 4 min 30 s), one
  // past rounded down.
  static QString relative(Date date, Date now = Date::now(), const QLocale& locale = QLocale());
  // Weekday, day and month as the locale writes them: "Wed, Mar 5", "Mi., 5. März".
  static QString day(Date date, const QLocale& locale = QLocale());
  // The locale's time of day in hours and minutes.
  static QString time(Date date, const QLocale& locale = QLocale());
};

}  // namespace oskavel
