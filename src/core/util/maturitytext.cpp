#include "core/util/maturitytext.h"

namespace quillmere {

QString maturesInText(qint64 secondsLeft) {
    if (secondsLeft <= 0)
        return QStringLiteral("Matured");
    const qint64 minutes = (secondsLeft + 59) / 60;
    const qint64 days = minutes / (24 * 60);
    const qint64 hours = minutes / 60 % 24;
    QString span;
    if (days > 0)
        span = QString::number(days) + QStringLiteral("d ") + QString::number(hours) +
               QLatin1Char('h');
    else if (hours > 0)
        span = QString::number(hours) + QStringLiteral("h ") + QString::number(minutes % 60) +
               QLatin1Char('m');
    else
        span = QString::number(minutes) + QLatin1Char('m');
    return QStringLiteral("Matures in ") + span;
}

QString maturityDateText(const QDateTime &maturity, const QLocale &locale) {
    if (!maturity.isValid())
        return {};
    return locale.toString(maturity.toLocalTime().date(), QLocale::ShortFormat);
}

} // namespace quillmere
