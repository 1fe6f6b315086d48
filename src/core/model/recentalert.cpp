#include "core/model/recentalert.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace quillmere {

namespace {

bool isWebPage(const QUrl &url) {
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
}

std::optional<RecentAlert> fromJson(const QJsonObject &object) {
    const QJsonValue title = object.value(QStringLiteral("title"));
    const QJsonValue body = object.value(QStringLiteral("body"));
    const QJsonValue type = object.value(QStringLiteral("type"));
    const QJsonValue page = object.value(QStringLiteral("page"));
    const QJsonValue at = object.value(QStringLiteral("at"));
    if (!title.isString() || !body.isString() || !type.isString() || !at.isString())
        return std::nullopt;
    const std::optional<NotificationType> kind = notificationTypeFromString(type.toString());
    const QDateTime when = QDateTime::fromString(at.toString(), Qt::ISODate);
    if (!kind || !when.isValid())
        return std::nullopt;
    const QUrl url(page.toString(), QUrl::StrictMode);
    return RecentAlert{title.toString(), body.toString(), *kind, isWebPage(url) ? url : QUrl(),
                       when.toUTC()};
}

} // namespace

QByteArray recentAlertsToJson(const QList<RecentAlert> &alerts) {
    QJsonArray list;
    for (const RecentAlert &alert : alerts) {
        list.append(QJsonObject{
            {QStringLiteral("title"), alert.title},
            {QStringLiteral("body"), alert.body},
            {QStringLiteral("type"), toString(alert.type)},
            {QStringLiteral("page"), alert.page.toString(QUrl::FullyEncoded)},
            {QStringLiteral("at"), alert.at.toUTC().toString(Qt::ISODateWithMs)},
        });
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("alerts"), list}}).toJson();
}

std::optional<QList<RecentAlert>> recentAlertsFromJson(const QByteArray &bytes, QString *error) {
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    const QJsonValue alerts = document.object().value(QStringLiteral("alerts"));
    if (!document.isObject() || !alerts.isArray()) {
        if (error)
            *error = parseError.error != QJsonParseError::NoError
                         ? parseError.errorString()
                         : QStringLiteral("not an object with an \"alerts\" list");
        return std::nullopt;
    }
    QList<RecentAlert> out;
    for (const QJsonValue &value : alerts.toArray()) {
        if (std::optional<RecentAlert> alert = fromJson(value.toObject()))
            out.append(std::move(*alert));
    }
    return out;
}

QString timeAgoText(const QDateTime &at, const QDateTime &now) {
    const qint64 seconds = at.secsTo(now);
    if (seconds < 60)
        return QStringLiteral("just now");
    if (seconds < 3600)
        return QStringLiteral("%1m ago").arg(seconds / 60);
    if (seconds < 86400)
        return QStringLiteral("%1h ago").arg(seconds / 3600);
    return QStringLiteral("%1d ago").arg(seconds / 86400);
}

} // namespace quillmere
