#include "platform/notify/pendingalert.h"

#include <QJsonValue>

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

} // namespace quillmere
