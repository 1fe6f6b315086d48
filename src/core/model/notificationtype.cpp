#include "core/model/notificationtype.h"

#include "core/api/tornsite.h"
#include "core/util/enumtext.h"

namespace quillmere {

QString toString(NotificationType type) {
    switch (type) {
    case NotificationType::drugReady:
        return QStringLiteral("drugReady");
    case NotificationType::medicalReady:
        return QStringLiteral("medicalReady");
    case NotificationType::boosterReady:
        return QStringLiteral("boosterReady");
    case NotificationType::landed:
        return QStringLiteral("landed");
    case NotificationType::chainExpiring:
        return QStringLiteral("chainExpiring");
    case NotificationType::released:
        return QStringLiteral("released");
    case NotificationType::energy:
        return QStringLiteral("energy");
    case NotificationType::nerve:
        return QStringLiteral("nerve");
    case NotificationType::happy:
        return QStringLiteral("happy");
    case NotificationType::life:
        return QStringLiteral("life");
    case NotificationType::travelApproaching:
        return QStringLiteral("travelApproaching");
    case NotificationType::priceAlert:
        return QStringLiteral("priceAlert");
    case NotificationType::chainBonusSoon:
        return QStringLiteral("chainBonusSoon");
    case NotificationType::bankInvestmentReady:
        return QStringLiteral("bankInvestmentReady");
    case NotificationType::cooldownEnding:
        return QStringLiteral("cooldownEnding");
    case NotificationType::releaseSoon:
        return QStringLiteral("releaseSoon");
    case NotificationType::energyRefillUnused:
        return QStringLiteral("energyRefillUnused");
    case NotificationType::nerveRefillUnused:
        return QStringLiteral("nerveRefillUnused");
    case NotificationType::quietHoursSummary:
        return QStringLiteral("quietHoursSummary");
    }
    return {};
}

std::optional<NotificationType> notificationTypeFromString(const QString &text) {
    return enumFromText(allNotificationTypes, text);
}

QUrl pageForNotificationType(NotificationType type, const TornSite &site) {
    const auto page = [&site, type]() -> std::optional<QUrl> {
        switch (type) {
        case NotificationType::drugReady:
        case NotificationType::medicalReady:
        case NotificationType::boosterReady:
        case NotificationType::cooldownEnding:
            return site.items();
        case NotificationType::landed:
        case NotificationType::travelApproaching:
        case NotificationType::priceAlert:
            return site.itemMarket();
        case NotificationType::chainExpiring:
        case NotificationType::chainBonusSoon:
            return site.factionWars();
        case NotificationType::released:
        case NotificationType::releaseSoon:
        case NotificationType::quietHoursSummary:
            return site.home();
        case NotificationType::energy:
        case NotificationType::happy:
            return site.gym();
        case NotificationType::nerve:
            return site.crimes();
        case NotificationType::life:
            return site.hospital();
        case NotificationType::bankInvestmentReady:
            return site.bank();
        case NotificationType::energyRefillUnused:
        case NotificationType::nerveRefillUnused:
            return site.points();
        }
        return site.home();
    };
    return page().value_or(QUrl());
}

} // namespace quillmere
