#pragma once

#include "core/model/notificationtype.h"
#include "core/services/notificationservicestatus.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>

namespace quillmere {

// Desktop notifications. No operation reports failure to its caller: failures become log lines.
class Notifier {
public:
    virtual ~Notifier() = default;
    // Asks the notification server whether it is there; `done` runs once it answered or failed.
    virtual void requestPermission(std::function<void()> done) = 0;
    virtual void send(const QString &title, const QString &body, NotificationType type) = 0;
    // The same, but a click opens `page` rather than the page of its kind.
    virtual void sendOpening(const QString &title, const QString &body, NotificationType type,
                             const QUrl &page) {
        Q_UNUSED(page)
        send(title, body, type);
    }
    // One-shot alert at `at`; replaces an alert pending under the same identifier.
    virtual void scheduleNotification(const QString &title, const QString &body,
                                      NotificationType type, const QDateTime &at,
                                      const QString &identifier) = 0;
    // Withdraws the pre-arrival alerts with these identifiers if still pending. The caller
    // derives them from the travel alert settings.
    virtual void cancelTravelNotifications(const QStringList &identifiers) = 0;
    // Withdraws whatever is pending under these identifiers, such as a snoozed notification whose
    // reason has gone; unknown ones are ignored. A notifier that keeps nothing pending need not
    // override it.
    virtual void withdrawNotifications(const QStringList &identifiers) { Q_UNUSED(identifiers) }
    // Whether the desktop's service is known to be missing; null for a notifier that cannot tell.
    virtual const NotificationServiceStatus *serviceStatus() const { return nullptr; }
};

// The bar and cooldown notifications offer a snooze: the same notification again after
// snoozeDelay, unless its reason went away meanwhile.
inline constexpr std::chrono::minutes snoozeDelay{10};

inline bool isSnoozable(NotificationType type) {
    // Listed rather than switched over, so a new kind is simply not snoozable.
    return type == NotificationType::energy || type == NotificationType::nerve ||
           type == NotificationType::happy || type == NotificationType::life ||
           type == NotificationType::drugReady || type == NotificationType::medicalReady ||
           type == NotificationType::boosterReady;
}

// One snoozed notification per kind waits under this identifier; a newer snooze replaces it.
inline QString snoozeIdentifier(NotificationType type) {
    return QStringLiteral("snooze_") + toString(type);
}

} // namespace quillmere
