#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace quillmere {

// Builders of the game API addresses. The key is percent-encoded, so a valid key is unchanged and
// a pasted key holding '&' or '#' cannot change the query. Absent when the text is not a URL.
namespace TornAPI {

inline const QString userSelections =
    QStringLiteral("basic,bars,cooldowns,travel,profile,events,messages,money,battlestats,attacks,"
                   "properties");

std::optional<QUrl> url(const QUrl &apiBase, const QString &apiKey);
std::optional<QUrl> factionURL(const QUrl &apiBase, const QString &apiKey);
std::optional<QUrl> marketURL(const QUrl &apiBase, qint64 itemId, const QString &apiKey);

// The address as it may appear in a log line: at most `limit` characters and always cut before
// the key.
QString loggableAddress(const QUrl &url, int limit = 80);

} // namespace TornAPI
} // namespace quillmere
