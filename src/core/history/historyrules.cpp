#include "core/history/historyrules.h"

#include <QMap>

#include <array>
#include <cmath>
#include <cstdlib>

namespace quillmere::history {

bool rowDue(const std::optional<QDateTime> &lastRow, const QDateTime &now) {
    if (!lastRow || !lastRow->isValid())
        return true;
    constexpr qint64 hour = 3600;
    // Floor division, so times before 1970 still fall into the right hour.
    const auto hourOf = [](qint64 seconds) {
        return seconds >= 0 ? seconds / hour : -((-seconds + hour - 1) / hour);
    };
    return hourOf(lastRow->toSecsSinceEpoch()) != hourOf(now.toSecsSinceEpoch());
}

QDateTime keepSince(const QDateTime &now) {
    return now.toUTC().addDays(-keepDays);
}

qint64 valueOf(const HistoryRow &row, Measure measure) {
    switch (measure) {
    case Measure::totalStats:
        return row.total;
    case Measure::cashAndVault:
        return row.cashAndVault();
    }
    return 0;
}

QList<PlotPoint> dailyPoints(const QList<HistoryRow> &rows, Measure measure) {
    // Keyed by day, holding the latest row seen for it.
    QMap<QDate, const HistoryRow *> latest;
    for (const HistoryRow &row : rows) {
        const QDate day = row.time.toUTC().date();
        auto found = latest.find(day);
        if (found == latest.end())
            latest.insert(day, &row);
        else if ((*found)->time <= row.time)
            *found = &row;
    }
    QList<PlotPoint> points;
    points.reserve(latest.size());
    for (auto it = latest.cbegin(); it != latest.cend(); ++it)
        points.append({it.key(), valueOf(*it.value(), measure)});
    return points;
}

std::optional<Trend> trendOf(const QList<PlotPoint> &points) {
    if (points.size() < 2)
        return std::nullopt;
    Trend trend;
    trend.first = points.first();
    trend.last = points.last();
    trend.change = trend.last.value - trend.first.value;
    if (trend.first.value != 0)
        trend.percent = 100.0 * double(trend.change) / double(trend.first.value);
    trend.days = trend.first.day.daysTo(trend.last.day);
    return trend;
}

QString formatCompact(qint64 value) {
    const bool negative = value < 0;
    // The magnitude as a double: exact enough for three digits, and safe for the lowest int64.
    double magnitude = std::fabs(double(value));
    static constexpr std::array<char, 4> suffixes{'K', 'M', 'B', 'T'};
    int unit = -1;
    while (unit + 1 < int(suffixes.size()) && magnitude >= 999.5) {
        magnitude /= 1000.0;
        ++unit;
    }
    QString text;
    if (unit < 0) {
        text = QString::number(std::llabs(value));
    } else {
        const int decimals = magnitude >= 99.95 ? 0 : magnitude >= 9.995 ? 1 : 2;
        text = QString::number(magnitude, 'f', decimals);
        if (text.contains(QLatin1Char('.'))) {
            while (text.endsWith(QLatin1Char('0')))
                text.chop(1);
            if (text.endsWith(QLatin1Char('.')))
                text.chop(1);
        }
        text += QLatin1Char(suffixes[std::size_t(unit)]);
    }
    return negative ? QLatin1Char('-') + text : text;
}

namespace {

QString daysText(qint64 days) {
    return days == 1 ? QStringLiteral("1 day") : QStringLiteral("%1 days").arg(days);
}

QString signedPercent(double percent) {
    const QString digits = QString::number(std::fabs(percent), 'f', 1);
    if (digits == QLatin1String("0.0"))
        return digits;
    return (percent < 0 ? QLatin1Char('-') : QLatin1Char('+')) + digits;
}

} // namespace

QString trendSummary(const Trend &trend) {
    QString text = trend.change < 0 ? formatCompact(trend.change)
                                    : QLatin1Char('+') + formatCompact(trend.change);
    if (trend.percent)
        text += QStringLiteral(" (%1%)").arg(signedPercent(*trend.percent));
    return text + QStringLiteral(" in ") + daysText(trend.days);
}

QString trendDescription(const QString &subject, const Trend &trend) {
    const QString range =
        QStringLiteral("from %1 to %2")
            .arg(formatCompact(trend.first.value), formatCompact(trend.last.value));
    const QString over = QStringLiteral("over ") + daysText(trend.days);
    if (trend.change == 0)
        return QStringLiteral("%1 stayed at %2 over %3")
            .arg(subject, formatCompact(trend.last.value), daysText(trend.days));
    const QString verb = trend.change > 0 ? QStringLiteral("rose") : QStringLiteral("fell");
    if (!trend.percent)
        return QStringLiteral("%1 %2 %3, %4").arg(subject, verb, over, range);
    return QStringLiteral("%1 %2 %3% %4, %5")
        .arg(subject, verb, QString::number(std::fabs(*trend.percent), 'f', 1), over, range);
}

} // namespace quillmere::history
