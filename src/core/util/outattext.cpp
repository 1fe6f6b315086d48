#include "core/util/outattext.h"

namespace quillmere {

QString localMomentText(const QDateTime &at, const QDateTime &now, const QLocale &locale) {
    const QDateTime local = at.toLocalTime();
    const QString time = locale.toString(local.time(), QLocale::ShortFormat);
    const qint64 days = now.toLocalTime().date().daysTo(local.date());
    if (days <= 0)
        return time;
    if (days <= 6)
        return locale.dayName(local.date().dayOfWeek(), QLocale::ShortFormat) + QLatin1Char(' ') +
               time;
    return locale.toString(local.date(), QLocale::ShortFormat) + QLatin1Char(' ') + time;
}

QString outAtText(qint64 until, const QDateTime &now, const QLocale &locale) {
    if (until <= 0)
        return {};
    return QStringLiteral("Out at ") +
           localMomentText(QDateTime::fromSecsSinceEpoch(until), now, locale);
}

} // namespace quillmere
