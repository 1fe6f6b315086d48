#include "core/model/pendingalert.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <algorithm>

namespace quillmere {

QJsonObject PendingAlert::toJson() const {
    return {
        {QStringLiteral("identifier"), identifier},
        {QStringLiteral("title"), title},
        {QStringLiteral("body"), body},
        {QStringLiteral("type"), toString(type)},
        // With its milliseconds, so a snooze read back after a restart is the same instant.
        {QStringLiteral("at"), at.toUTC().toString(Qt::ISODateWithMs)},
    };
}

std::optional<PendingAlert> PendingAlert::fromJson(const QJsonObject &object) {
    const QJsonValue identifier = object.value(QStringLiteral("identifier"));
    const QJsonValue title = object.value(QStringLiteral("title"));
    const QJsonValue body = object.value(QStringLiteral("body"));
    const QJsonValue type = object.value(QStringLiteral("type"));
    const QJsonValue at = object.value(QStringLiteral("at"));
    if (!identifier.isString() || !title.isString() || !body.isString() || !type.isString() ||
        !at.isString())
        return std::nullopt;
    const std::optional<NotificationType> kind = notificationTypeFromString(type.toString());
    const QDateTime instant = QDateTime::fromString(at.toString(), Qt::ISODate);
    if (!kind || !instant.isValid() || identifier.toString().isEmpty())
        return std::nullopt;
    return PendingAlert{identifier.toString(), title.toString(), body.toString(), *kind,
                        instant.toUTC()};
}

bool firesBefore(const PendingAlert &a, const PendingAlert &b) {
    if (a.at != b.at)
        return a.at < b.at;
    return a.identifier < b.identifier;
}

QByteArray encodePendingAlerts(const QList<PendingAlert> &alerts) {
    QJsonArray list;
    for (const PendingAlert &alert : alerts)
        list.append(alert.toJson());
    return QJsonDocument(QJsonObject{{QStringLiteral("alerts"), list}}).toJson();
}

DecodedPendingAlerts decodePendingAlerts(const QJsonObject &stored, const QDateTime &now) {
    DecodedPendingAlerts decoded;
    const QJsonArray list = stored.value(QStringLiteral("alerts")).toArray();
    for (const QJsonValue &value : list) {
        const std::optional<PendingAlert> alert = PendingAlert::fromJson(value.toObject());
        decoded.garbled = decoded.garbled || !alert;
        if (!alert || alert->at <= now) {
            decoded.dropped = true;
            continue;
        }
        decoded.alerts.removeIf(
            [&](const PendingAlert &a) { return a.identifier == alert->identifier; });
        decoded.alerts.append(*alert);
    }
    std::sort(decoded.alerts.begin(), decoded.alerts.end(), firesBefore);
    return decoded;
}

} // namespace quillmere
