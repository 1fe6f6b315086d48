#pragma once

#include "core/model/tornresponse.h"
#include "core/model/travelnotificationsetting.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace quillmere {

// One pre-arrival alert to hand to the notifier (type travelApproaching).
struct PlannedAlert {
    QString title;
    QString body;
    QDateTime at;
    QString identifier;
    bool operator==(const PlannedAlert &) const = default;
};

// The alerts still ahead for this flight, in settings order: one per enabled setting whose moment
// is strictly after `now`. Empty when the flight has no known landing instant.
QList<PlannedAlert> planTravelAlerts(const Travel &travel,
                                     const QList<TravelNotificationSetting> &settings,
                                     const QDateTime &now);

// "1 minute", "2 minutes", "30 seconds".
QString travelAlertTimeText(qint64 secondsBefore);

} // namespace quillmere
