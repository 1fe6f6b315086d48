#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace quillmere {

// "Out at 14:05": when a hospital or jail stay ends, in local time and the locale's short time.
// A release on a later day names the day ("Out at Tue 09:30") and one more than six days away
// the date, so a long stay never reads as today. Empty without a release time.
QString outAtText(qint64 until, const QDateTime &now, const QLocale &locale);
// The moment alone, worded the same way: "14:05", "Tue 09:30", or the date and time.
QString localMomentText(const QDateTime &at, const QDateTime &now, const QLocale &locale);

} // namespace quillmere
