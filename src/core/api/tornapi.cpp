#include "core/api/tornapi.h"

#include "core/model/jsonread.h"

#include <QJsonObject>

namespace quillmere::TornAPI {

namespace {

std::optional<QUrl> build(const QUrl &apiBase, const QString &pathAndQuery, const QString &apiKey) {
    // The encoded form: a root such as "http://host/a%20b/" must stay as written.
    const QString text = QString::fromUtf8(apiBase.toEncoded()) + pathAndQuery +
                         QString::fromLatin1(QUrl::toPercentEncoding(apiKey));
    QUrl result(text, QUrl::StrictMode);
    if (!result.isValid() || result.scheme().isEmpty())
        return std::nullopt;
    return result;
}

} // namespace

std::optional<QUrl> url(const QUrl &apiBase, const QString &apiKey) {
    return build(apiBase,
                 QStringLiteral("user/?selections=") + userSelections + QStringLiteral("&key="),
                 apiKey);
}

std::optional<QUrl> factionURL(const QUrl &apiBase, const QString &apiKey) {
    return build(apiBase, QStringLiteral("faction/?selections=basic,chain&key="), apiKey);
}

std::optional<QUrl> marketURL(const QUrl &apiBase, qint64 itemId, const QString &apiKey) {
    return build(apiBase,
                 QStringLiteral("v2/market/") + QString::number(itemId) +
                     QStringLiteral("?selections=itemmarket,bazaar&key="),
                 apiKey);
}

std::optional<QUrl> catalogURL(const QUrl &apiBase, const QString &apiKey) {
    return build(apiBase, QStringLiteral("torn/?selections=items&key="), apiKey);
}

std::optional<TornError> findTornAPIError(const QJsonObject &reply) {
    const QJsonValue error = reply.value(QLatin1String("error"));
    if (!error.isObject())
        return std::nullopt;
    const QJsonObject errorObject = error.toObject();
    const QJsonValue message = errorObject.value(QLatin1String("error"));
    if (!message.isString())
        return std::nullopt;
    TornError found;
    found.error = message.toString();
    found.code = jsonread::integer(errorObject.value(QLatin1String("code"))).value_or(0);
    return found;
}

QString loggableAddress(const QUrl &url, int limit) {
    const QString text = url.toString(QUrl::FullyEncoded);
    const qsizetype keyAt = text.indexOf(QLatin1String("key="));
    qsizetype cut = limit;
    if (keyAt >= 0)
        cut = std::min<qsizetype>(cut, keyAt + 4);
    return text.left(cut);
}

} // namespace quillmere::TornAPI
