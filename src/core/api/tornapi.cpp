#include "core/api/tornapi.h"

namespace quillmere::TornAPI {

namespace {

std::optional<QUrl> build(const QUrl &apiBase, const QString &pathAndQuery, const QString &apiKey) {
    const QString text =
        apiBase.toString() + pathAndQuery + QString::fromLatin1(QUrl::toPercentEncoding(apiKey));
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

QString loggableAddress(const QUrl &url, int limit) {
    const QString text = url.toString(QUrl::FullyEncoded);
    const qsizetype keyAt = text.indexOf(QLatin1String("key="));
    qsizetype cut = limit;
    if (keyAt >= 0)
        cut = std::min<qsizetype>(cut, keyAt + 4);
    return text.left(cut);
}

} // namespace quillmere::TornAPI
