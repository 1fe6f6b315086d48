#include "core/state/menubarlabel.h"

#include <array>

namespace quillmere {

namespace {

QString regionalFlag(char first, char second) {
    // Regional indicator symbols start at U+1F1E6 for 'A'.
    const char32_t codePoints[] = {char32_t(0x1F1E6 + (first - 'A')),
                                   char32_t(0x1F1E6 + (second - 'A'))};
    return QString::fromUcs4(codePoints, 2);
}

struct FlagEntry {
    const char *name;
    char first;
    char second;
};

constexpr std::array flagTable{
    FlagEntry{"mexico", 'M', 'X'},         FlagEntry{"cayman islands", 'K', 'Y'},
    FlagEntry{"canada", 'C', 'A'},         FlagEntry{"hawaii", 'U', 'S'},
    FlagEntry{"united kingdom", 'G', 'B'}, FlagEntry{"argentina", 'A', 'R'},
    FlagEntry{"switzerland", 'C', 'H'},    FlagEntry{"japan", 'J', 'P'},
    FlagEntry{"china", 'C', 'N'},          FlagEntry{"uae", 'A', 'E'},
    FlagEntry{"south africa", 'Z', 'A'},   FlagEntry{"torn", 'U', 'S'},
};

} // namespace

QString flagForDestination(const QString &destination) {
    const QString key = destination.toLower();
    for (const auto &entry : flagTable) {
        if (key == QLatin1String(entry.name))
            return regionalFlag(entry.first, entry.second);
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

} // namespace quillmere
