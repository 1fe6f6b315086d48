#include "core/util/outattext.h"

namespace quillmere {

QString outAtText(qint64 until, const QDateTime &now, const QLocale &locale) {
    if (until <= 0)
        return {};
    const QDateTime out = QDateTime::fromSecsSinceEpoch(until).toLocalTime();
    const QString time = locale.toString(out.time(), QLocale::ShortFormat);
    const qint64 days = now.toLocalTime().date().daysTo(out.date());
    if (days <= 0)
        return QStringLiteral("Out at ") + time;
    if (days <= 6)
        return QStringLiteral("Out at ") +
               locale.dayName(out.date().dayOfWeek(), QLocale::ShortFormat) + QLatin1Char(' ') +
               time;
    return QStringLiteral("Out at ") + locale.toString(out.date(), QLocale::ShortFormat) +
           QLatin1Char(' ') + time;
}

} // namespace quillmere
