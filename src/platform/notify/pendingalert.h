#pragma once

#include "core/model/notificationtype.h"

#include <QDateTime>
#include <QJsonObject>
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

} // namespace quillmere
