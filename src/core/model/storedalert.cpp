#include "core/model/storedalert.h"

#include <QJsonValue>

namespace quillmere {

std::optional<StoredAlertText> readStoredAlertText(const QJsonObject &record) {
    const QJsonValue title = record.value(QLatin1String("title"));
    const QJsonValue body = record.value(QLatin1String("body"));
    const QJsonValue type = record.value(QLatin1String("type"));
    if (!title.isString() || !body.isString() || !type.isString())
        return std::nullopt;
    const std::optional<NotificationType> kind = notificationTypeFromString(type.toString());
    if (!kind)
        return std::nullopt;
    return StoredAlertText{title.toString(), body.toString(), *kind};
}

std::optional<QDateTime> readStoredAlertTime(const QJsonObject &record) {
    const QJsonValue at = record.value(QLatin1String("at"));
    if (!at.isString())
        return std::nullopt;
    const QDateTime instant = QDateTime::fromString(at.toString(), Qt::ISODate);
    if (!instant.isValid())
        return std::nullopt;
    return instant.toUTC();
}

} // namespace quillmere
