#include "core/model/notificationtype.h"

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
    }
    return {};
}

std::optional<NotificationType> notificationTypeFromString(const QString &text) {
    return enumFromText(allNotificationTypes, text);
}

QUrl pageForNotificationType(NotificationType type, const QUrl &gameSiteBase) {
    const QString base = gameSiteBase.toString();
    switch (type) {
    case NotificationType::drugReady:
    case NotificationType::medicalReady:
    case NotificationType::boosterReady:
        return QUrl(base + QStringLiteral("item.php"));
    case NotificationType::landed:
    case NotificationType::travelApproaching:
    case NotificationType::priceAlert:
        return QUrl(base + QStringLiteral("page.php?sid=ItemMarket"));
    case NotificationType::chainExpiring:
    case NotificationType::chainBonusSoon:
        return QUrl(base + QStringLiteral("factions.php?step=your#/tab=wars"));
    case NotificationType::released:
        return QUrl(base);
    case NotificationType::energy:
    case NotificationType::happy:
        return QUrl(base + QStringLiteral("gym.php"));
    case NotificationType::nerve:
        return QUrl(base + QStringLiteral("crimes.php"));
    case NotificationType::life:
        return QUrl(base + QStringLiteral("hospitalview.php"));
    }
    return QUrl(base);
}

} // namespace quillmere
