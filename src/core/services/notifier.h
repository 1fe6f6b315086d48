#pragma once

#include "core/model/notificationtype.h"

#include <QDateTime>
#include <QString>
#include <QUrl>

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
    // Withdraws the four pre-arrival alerts if still pending.
    virtual void cancelTravelNotifications() = 0;
};

} // namespace quillmere
