#include "core/state/refillreminders.h"

#include <QTimeZone>

namespace quillmere {

namespace {

// An hour before the reset, in the game's time (UTC).
constexpr int reminderHour = 23;

QString reminderBody() {
    return QStringLiteral("Use it before the daily reset at 00:00 Torn time");
}

} // namespace

QDateTime nextRefillReminderTime(const QDateTime &now) {
    const QDateTime utc = now.toUTC();
    QDateTime at(utc.date(), QTime(reminderHour, 0), QTimeZone::utc());
    if (at <= utc)
        at = at.addDays(1);
    return at;
}

QList<TimedAlert> planRefillReminders(const Refills &refills,
                                      const RefillReminderSettings &settings,
                                      const QDateTime &now) {
    QList<TimedAlert> alerts;
    const QDateTime at = nextRefillReminderTime(now);
    if (settings.energy && refills.energyUsed == false)
        alerts.append({energyRefillIdentifier, QStringLiteral("Energy Refill Unused"),
                       reminderBody(), NotificationType::energyRefillUnused, at});
    if (settings.nerve && refills.nerveUsed == false)
        alerts.append({nerveRefillIdentifier, QStringLiteral("Nerve Refill Unused"), reminderBody(),
                       NotificationType::nerveRefillUnused, at});
    return alerts;
}

} // namespace quillmere
