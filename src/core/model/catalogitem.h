#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace quillmere {

// One entry of the game's item catalogue, as much of it as the watchlist's search needs.
struct CatalogItem {
    qint64 id = 0;
    QString name;
    // "Drug", "Melee", ...; empty when the game gave none.
    QString type;

    bool operator==(const CatalogItem &) const = default;
};

// Bounds on what a reply or the cache may hand us: the game has about 1,200 items, with short
// names; anything far beyond is not a catalogue.
inline constexpr qsizetype mostCatalogItems = 20'000;
inline constexpr qsizetype longestCatalogName = 100;
inline constexpr qsizetype longestCatalogType = 40;

// The `items` member of the torn endpoint's reply, keyed by the ID as text. An entry of the
// wrong shape (a key that is not a plain positive number, a name that is not text or is empty,
// a type that is not text, either too long) is skipped. Sorted by ID. Nothing when no entry is
// usable; `skipped` (when given) counts what was left out.
std::optional<QList<CatalogItem>> decodeCatalogReply(const QJsonObject &reply,
                                                     qsizetype *skipped = nullptr);

// The cached catalogue and when it was fetched.
struct CatalogCache {
    QDateTime fetchedAt;
    QList<CatalogItem> items;
};

QByteArray encodeCatalogCache(const CatalogCache &cache);
// All or nothing: a cache that does not read whole is fetched again.
std::optional<CatalogCache> decodeCatalogCache(const QByteArray &bytes);

} // namespace quillmere
