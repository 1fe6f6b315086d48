#pragma once

#include "core/model/notificationtype.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace quillmere {

// A notification waiting for its moment, kept by identifier.
struct PendingAlert {
    QString identifier;
    QString title;
    QString body;
    NotificationType type = NotificationType::travelApproaching;
    QDateTime at; // UTC, whole seconds

    bool operator==(const PendingAlert &) const = default;

    QJsonObject toJson() const;
    // Absent when a member is missing or malformed.
    static std::optional<PendingAlert> fromJson(const QJsonObject &object);
};

// The order alerts are kept in: by moment, then by identifier.
bool firesBefore(const PendingAlert &a, const PendingAlert &b);

// The pending-alerts file, {"alerts": [...]}.
QByteArray encodePendingAlerts(const QList<PendingAlert> &alerts);

struct DecodedPendingAlerts {
    // Still to come, by moment, one per identifier (the last in the file wins).
    QList<PendingAlert> alerts;
    // Some were left out, malformed or past: the file should be written again.
    bool dropped = false;
    // Some were malformed: the file holds something a user may want back.
    bool garbled = false;
};
DecodedPendingAlerts decodePendingAlerts(const QJsonObject &stored, const QDateTime &now);

} // namespace quillmere
