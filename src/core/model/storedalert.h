#pragma once

#include "core/model/notificationtype.h"

#include <QDateTime>
#include <QJsonObject>
#include <QLatin1String>
#include <QString>

#include <optional>

namespace quillmere {

// What every kept list of notifications (pending, held, delivered, recent) stores of one.
struct StoredAlertText {
    QString title;
    QString body;
    NotificationType type = NotificationType::energy;
};

// The record's "title" and "body" texts and its "type" name. Absent when one is missing, not a
// text, or the type is not one we know: the files are outside input.
std::optional<StoredAlertText> readStoredAlertText(const QJsonObject &record);
// The record's "at": an ISO 8601 text, read as UTC. Absent when missing or unreadable.
std::optional<QDateTime> readStoredAlertTime(const QJsonObject &record);

} // namespace quillmere
