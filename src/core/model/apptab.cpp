#include "core/model/apptab.h"

#include "core/util/enumtext.h"

namespace quillmere {

QString toString(AppTab tab) {
    switch (tab) {
    case AppTab::status:
        return QStringLiteral("Status");
    case AppTab::travel:
        return QStringLiteral("Travel");
    case AppTab::money:
        return QStringLiteral("Money");
    case AppTab::attacks:
        return QStringLiteral("Attacks");
    case AppTab::faction:
        return QStringLiteral("Faction");
    case AppTab::watchlist:
        return QStringLiteral("Watchlist");
    }
    return {};
}

QString icon(AppTab tab) {
    switch (tab) {
    case AppTab::status:
        return QStringLiteral("chart.bar.fill");
    case AppTab::travel:
        return QStringLiteral("airplane");
    case AppTab::money:
        return QStringLiteral("dollarsign.circle.fill");
    case AppTab::attacks:
        return QStringLiteral("bolt.shield.fill");
    case AppTab::faction:
        return QStringLiteral("person.3.fill");
    case AppTab::watchlist:
        return QStringLiteral("chart.line.uptrend.xyaxis");
    }
    return {};
}

std::optional<AppTab> appTabFromString(const QString &text) {
    return enumFromText(allAppTabs, text);
}

} // namespace quillmere
