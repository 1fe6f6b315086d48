#pragma once

#include "core/model/accountdetails.h"
#include "core/state/timedalert.h"

#include <QDateTime>
#include <QList>
#include <QStringList>

namespace quillmere {

inline const QString energyRefillIdentifier = QStringLiteral("refill_energy");
inline const QString nerveRefillIdentifier = QStringLiteral("refill_nerve");

inline QStringList refillReminderIdentifiers() {
    return {energyRefillIdentifier, nerveRefillIdentifier};
}

struct RefillReminderSettings {
    bool energy = false;
    bool nerve = false;
};

// The first 23:00 UTC strictly after `now`: an hour before the game's daily reset, when the
// day's refills are lost. Past 23:00 this is the next day's, so a reminder is never late.
QDateTime nextRefillReminderTime(const QDateTime &now);

// A reminder for each refill whose switch is on and that the reply says is unused; an unknown
// refill gets none.
QList<TimedAlert> planRefillReminders(const Refills &refills,
                                      const RefillReminderSettings &settings, const QDateTime &now);

} // namespace quillmere
