#include "core/util/logging.h"

#include <QUrlQuery>

namespace quillmere {

Q_LOGGING_CATEGORY(lcAppState, "com.quillmere.AppState", QtInfoMsg)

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

} // namespace quillmere
