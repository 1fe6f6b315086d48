#pragma once

#include <QString>
#include <QUrl>

#include <array>
#include <optional>

namespace quillmere {

class TornSite;

// The kind of a notification. Its text value travels with the notification and comes back on a
// click, which is all the click handler needs to choose the page.
enum class NotificationType {
    drugReady,
    medicalReady,
    boosterReady,
    landed,
    chainExpiring,
    released,
    energy,
    nerve,
    happy,
    life,
    travelApproaching,
    priceAlert,
    chainBonusSoon,
    bankInvestmentReady,
    cooldownEnding,
    releaseSoon,
    energyRefillUnused,
    nerveRefillUnused,
    quietHoursSummary,
};

inline constexpr std::array allNotificationTypes{
    NotificationType::drugReady,
    NotificationType::medicalReady,
    NotificationType::boosterReady,
    NotificationType::landed,
    NotificationType::chainExpiring,
    NotificationType::released,
    NotificationType::energy,
    NotificationType::nerve,
    NotificationType::happy,
    NotificationType::life,
    NotificationType::travelApproaching,
    NotificationType::priceAlert,
    NotificationType::chainBonusSoon,
    NotificationType::bankInvestmentReady,
    NotificationType::cooldownEnding,
    NotificationType::releaseSoon,
    NotificationType::energyRefillUnused,
    NotificationType::nerveRefillUnused,
    NotificationType::quietHoursSummary,
};

QString toString(NotificationType type);
// Exact, case-sensitive match of the text value.
std::optional<NotificationType> notificationTypeFromString(const QString &text);
// The game page a click on this kind of notification opens, unless it was sent with its own.
QUrl pageForNotificationType(NotificationType type, const TornSite &site);

} // namespace quillmere
