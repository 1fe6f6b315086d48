#include "core/model/recentalert.h"

#include "core/model/jsonread.h"
#include "core/model/storedalert.h"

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
    const std::optional<StoredAlertText> text = readStoredAlertText(object);
    const std::optional<QDateTime> at = readStoredAlertTime(object);
    if (!text || !at)
        return std::nullopt;
    const QUrl url(object.value(QLatin1String("page")).toString(), QUrl::StrictMode);
    return RecentAlert{text->title, text->body, text->type, isWebPage(url) ? url : QUrl(), *at};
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
    return jsonread::recordsIn(document.object(), QLatin1String("alerts"), fromJson);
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
