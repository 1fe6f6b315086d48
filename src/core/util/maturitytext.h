#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace quillmere {

// "Matures in 12d 4h", "Matures in 4h 12m", "Matures in 12m" (a part minute counts as one), and
// "Matured" once no time is left.
QString maturesInText(qint64 secondsLeft);
// The local date the term ends on, in the locale's short date.
QString maturityDateText(const QDateTime &maturity, const QLocale &locale);

} // namespace quillmere
