#pragma once

#include "core/model/tornresponse.h"

#include <QString>
#include <QUrl>

#include <optional>

class QJsonObject;

namespace quillmere {

// Builders of the game API addresses. The key is percent-encoded, so a valid key is unchanged and
// a pasted key holding '&' or '#' cannot change the query. Absent when the text is not a URL.
namespace TornAPI {

inline const QString userSelections =
    QStringLiteral("basic,bars,cooldowns,travel,profile,events,messages,money,battlestats,attacks,"
                   "properties,refills");

std::optional<QUrl> url(const QUrl &apiBase, const QString &apiKey);
std::optional<QUrl> factionURL(const QUrl &apiBase, const QString &apiKey);
std::optional<QUrl> marketURL(const QUrl &apiBase, qint64 itemId, const QString &apiKey);
// The game's item catalogue (names, types, prices of every item).
std::optional<QUrl> catalogURL(const QUrl &apiBase, const QString &apiKey);

// The error object of a reply, {"error": {"code": 2, "error": "Incorrect key"}}: present when
// "error" is an object whose "error" member is text; a missing or odd code reads as 0. Every
// request of the game API (user, faction, market, catalogue) judges its reply with this one rule.
std::optional<TornError> findTornAPIError(const QJsonObject &reply);

// The address as it may appear in a log line: at most `limit` characters and always cut before
// the key.
QString loggableAddress(const QUrl &url, int limit = 80);

} // namespace TornAPI
} // namespace quillmere
