#include "core/model/pendingalert.h"

#include "core/model/jsonread.h"
#include "core/model/storedalert.h"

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
    const QJsonValue identifier = object.value(QLatin1String("identifier"));
    const std::optional<StoredAlertText> text = readStoredAlertText(object);
    const std::optional<QDateTime> at = readStoredAlertTime(object);
    if (!identifier.isString() || identifier.toString().isEmpty() || !text || !at)
        return std::nullopt;
    return PendingAlert{identifier.toString(), text->title, text->body, text->type, *at};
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

DecodedPendingAlerts decodePendingAlerts(const QJsonObject &file, const QDateTime &now) {
    DecodedPendingAlerts decoded;
    qsizetype garbled = 0;
    const QList<PendingAlert> stored =
        jsonread::recordsIn(file, QLatin1String("alerts"), PendingAlert::fromJson, &garbled);
    decoded.garbled = garbled > 0;
    decoded.dropped = decoded.garbled;
    for (const PendingAlert &alert : stored) {
        if (alert.at <= now) {
            decoded.dropped = true;
            continue;
        }
        decoded.alerts.removeIf(
            [&](const PendingAlert &a) { return a.identifier == alert.identifier; });
        decoded.alerts.append(alert);
    }
    std::sort(decoded.alerts.begin(), decoded.alerts.end(), firesBefore);
    return decoded;
}

} // namespace quillmere
