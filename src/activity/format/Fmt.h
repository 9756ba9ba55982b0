#pragma once

#include <QLocale>
#include <QString>
#include <cstdint>

#include "activity/ChairSession.h"
#include "base/Date.h"

namespace oskavel {

// The texts of the Activity window. Each call reads the locale afresh (the user's by
// default), so the texts follow a change of language or region; dates are shown in
// the system's time zone.
struct Fmt {
  // The count with the locale's digit grouping.
  static QString integer(int64_t n, const QLocale& locale = QLocale());
  // Metres and kilometres, or feet and miles where the locale measures in miles:
  // the small unit in whole numbers, the large one with up to two fraction digits.
  static QString distance(double meters, const QLocale& locale = QLocale());
  // Whole minutes ("<1 min", "59 min"), or hours and minutes ("1 h 0 min").
  static QString minutes(double seconds);
  // The session's day and its start and end times: "Tue 5 Mar, 09:10–10:40".
  static QString sessionRange(const ChairSession& session, const QLocale& locale = QLocale());
  // How far the date is from now, in full words: "3 minutes ago", "in 5 minutes".
  static QString relative(Date date, Date now = Date::now());
  // Weekday, day and month: "Tue 5 Mar".
  static QString day(Date date, const QLocale& locale = QLocale());
  // The locale's short time of day, without seconds.
  static QString time(Date date, const QLocale& locale = QLocale());
};

}  // namespace oskavel
