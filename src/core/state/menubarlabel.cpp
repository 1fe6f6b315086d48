#include "core/state/menubarlabel.h"

#include "core/model/torndestination.h"

#include <QDateTime>
#include <QStringList>

namespace quillmere {

QString flyingToText(const QString &destination) {
    return QStringLiteral("Flying to ") + destination;
}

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

namespace {

const QString plane = QStringLiteral("\u2708\uFE0F");

bool isFlying(const std::optional<TornResponse> &data) {
    return data && data->travel && data->travel->isTraveling();
}

QString flyingTo(const Travel &travel) {
    return flyingToText(travel.destination.value_or(QStringLiteral("Unknown")));
}

QString timeLeftInWords(qint64 seconds) {
    if (seconds < 60)
        return QStringLiteral("less than a minute left");
    const qint64 hours = seconds / 3600;
    const qint64 minutes = (seconds % 3600) / 60;
    const auto count = [](qint64 n, const char *unit) {
        return QStringLiteral("%1 %2%3")
            .arg(n)
            .arg(QLatin1String(unit))
            .arg(n == 1 ? QString() : QStringLiteral("s"));
    };
    QStringList parts;
    if (hours > 0)
        parts.append(count(hours, "hour"));
    if (minutes > 0)
        parts.append(count(minutes, "minute"));
    return parts.join(QLatin1Char(' ')) + QStringLiteral(" left");
}

} // namespace

MenuBarContent menuBarContent(const std::optional<TornResponse> &data,
                              const std::optional<QString> &errorMsg,
                              qint64 travelSecondsRemaining) {
    if (data && data->travel && data->travel->isTraveling()) {
        const QString destination = data->travel->destination.value_or(QStringLiteral("?"));
        return {plane + flagForDestination(destination) + formatShortTime(travelSecondsRemaining),
                std::nullopt};
    }
    return {std::nullopt, menuBarIcon(data, errorMsg)};
}

QString labelBesideIcon(const QString &menuBarText) {
    return menuBarText.startsWith(plane) ? menuBarText.mid(plane.size()) : menuBarText;
}

QString spokenTrayText(const std::optional<TornResponse> &data, qint64 travelSecondsRemaining) {
    if (!isFlying(data))
        return QStringLiteral("Quillmere");
    return flyingTo(*data->travel) + QStringLiteral(", ") + timeLeftInWords(travelSecondsRemaining);
}

QString TrayToolTip::text() const {
    return description.isEmpty() ? title : title + QLatin1Char('\n') + description;
}

TrayToolTip trayToolTip(const std::optional<TornResponse> &data,
                        const std::optional<QString> &errorMsg, const QLocale &locale,
                        const QString &lastAlert) {
    TrayToolTip tip{QStringLiteral("Quillmere"), QString()};
    QStringList lines;
    if (isFlying(data)) {
        tip.title = flyingTo(*data->travel);
        if (QString landsAt = landsAtText(data->travel->timestamp.value_or(0), locale);
            !landsAt.isEmpty())
            lines.append(landsAt);
    }
    // Worded as the waybar summary words it.
    if (errorMsg)
        lines.append(QStringLiteral("Error: ") + *errorMsg);
    if (!lastAlert.isEmpty())
        lines.append(lastAlert);
    tip.description = lines.join(QLatin1Char('\n'));
    return tip;
}

QString landsAtText(qint64 timestamp, const QLocale &locale) {
    if (timestamp <= 0)
        return {};
    const QDateTime landing = QDateTime::fromSecsSinceEpoch(timestamp).toLocalTime();
    return QStringLiteral("Lands at ") + locale.toString(landing.time(), QLocale::ShortFormat);
}

} // namespace quillmere
