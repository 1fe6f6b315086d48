#include "core/util/logging.h"

#include <QRegularExpression>
#include <QUrlQuery>

namespace quillmere {

Q_LOGGING_CATEGORY(lcAppState, "com.quillmere.AppState", QtInfoMsg)
Q_LOGGING_CATEGORY(lcRefresh, "com.quillmere.refresh", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSettings, "com.quillmere.settings", QtInfoMsg)
Q_LOGGING_CATEGORY(lcKeyring, "com.quillmere.keyring", QtInfoMsg)
Q_LOGGING_CATEGORY(lcNetwork, "com.quillmere.network", QtInfoMsg)
Q_LOGGING_CATEGORY(lcNotify, "com.quillmere.notify", QtInfoMsg)
Q_LOGGING_CATEGORY(lcWatchlist, "com.quillmere.watchlist", QtInfoMsg)

QString redactedUrl(const QUrl &url) {
    QUrl copy(url);
    QUrlQuery query(copy);
    if (query.hasQueryItem(QStringLiteral("key"))) {
        query.removeAllQueryItems(QStringLiteral("key"));
        query.addQueryItem(QStringLiteral("key"), QStringLiteral("***"));
        copy.setQuery(query);
    }
    return copy.toString();
}

QString redactedText(const QString &text, const QString &knownKey) {
    // The value runs to the next separator of a query, a quote or white space.
    static const QRegularExpression keyValue(QStringLiteral("(key(?:=|%3D))[^&#\\s\"'<>]+"),
                                             QRegularExpression::CaseInsensitiveOption);
    QString result = text;
    if (!knownKey.isEmpty()) {
        result.replace(knownKey, QStringLiteral("***"));
        const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(knownKey));
        if (encoded != knownKey)
            result.replace(encoded, QStringLiteral("***"));
    }
    result.replace(keyValue, QStringLiteral("\\1***"));
    return result;
}

} // namespace quillmere
