#include "core/state/menubarlabel.h"

#include "core/model/torndestination.h"

#include <QDateTime>

namespace quillmere {

QString flagForDestination(const QString &destination) {
    // Whole names, case-insensitively; the home city flies the United States flag as well.
    if (destination.compare(QLatin1String("torn"), Qt::CaseInsensitive) == 0)
        return flag(TornDestination::hawaii);
    for (TornDestination place : allTornDestinations) {
        if (destination.compare(toString(place), Qt::CaseInsensitive) == 0)
            return flag(place);
    }
    const char32_t globe = 0x1F30D;
    return QString::fromUcs4(&globe, 1);
}

QString formatShortTime(qint64 seconds) {
    if (seconds <= 0)
        return QStringLiteral("0:00");
    const long long hours = seconds / 3600;
    const long long minutes = (seconds % 3600) / 60;
    const long long secs = seconds % 60;
    if (seconds < 3600)
        return QString::asprintf("%lld:%02lld", minutes, secs);
    return QString::asprintf("%lld:%02lld:%02lld", hours, minutes, secs);
}

QString menuBarIcon(const std::optional<TornResponse> &data,
                    const std::optional<QString> &errorMsg) {
    if (errorMsg)
        return QStringLiteral("exclamationmark.triangle.fill");
    if (data && data->travel && data->travel->isAbroad())
        return QStringLiteral("globe");
    if (data) {
        if (const auto bars = data->bars(); bars && bars->energy.current >= bars->energy.maximum)
            return QStringLiteral("bolt.fill");
    }
    return QStringLiteral("bolt");
}

MenuBarContent menuBarContent(const std::optional<TornResponse> &data,
                              const std::optional<QString> &errorMsg,
                              qint64 travelSecondsRemaining) {
    if (data && data->travel && data->travel->isTraveling()) {
        const QString destination = data->travel->destination.value_or(QStringLiteral("?"));
        return {QStringLiteral("\u2708\uFE0F") + flagForDestination(destination) +
                    formatShortTime(travelSecondsRemaining),
                std::nullopt};
    }
    return {std::nullopt, menuBarIcon(data, errorMsg)};
}

TrayToolTip trayToolTip(const std::optional<TornResponse> &data,
                        const std::optional<QString> &errorMsg, const QLocale &locale) {
    if (data && data->travel && data->travel->isTraveling()) {
        const Travel &travel = *data->travel;
        return {QStringLiteral("Flying to ") +
                    travel.destination.value_or(QStringLiteral("Unknown")),
                landsAtText(travel.timestamp.value_or(0), locale)};
    }
    return {QStringLiteral("Quillmere"), errorMsg.value_or(QString())};
}

QString landsAtText(qint64 timestamp, const QLocale &locale) {
    if (timestamp <= 0)
        return {};
    const QDateTime landing = QDateTime::fromSecsSinceEpoch(timestamp).toLocalTime();
    return QStringLiteral("Lands at ") + locale.toString(landing.time(), QLocale::ShortFormat);
}

} // namespace quillmere
