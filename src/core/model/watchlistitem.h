#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace quillmere {

// One watched market item with its last known prices.
struct WatchlistItem {
    qint64 id = 0; // the game's item ID
    QString name;
    qint64 lowestPrice = 0;
    qint64 lowestPriceQuantity = 0;
    qint64 secondLowestPrice = 0;
    std::optional<QDateTime> lastUpdated;
    std::optional<QString> error; // the last price-fetch failure
    // Alert when the lowest price is at or below this; absent without an alert.
    std::optional<qint64> targetPrice = std::nullopt;
    // The alert went off for the current crossing; cleared once the price rises above the target.
    bool alertFired = false;

    // Second lowest minus lowest when both are known, else 0.
    qint64 priceDifference() const;
    // No price has arrived yet and none failed.
    bool isLoading() const { return lowestPrice == 0 && !error; }

    bool operator==(const WatchlistItem &) const = default;
};

QJsonObject toJson(const WatchlistItem &item);
std::optional<WatchlistItem> decodeWatchlistItem(const QJsonObject &object);

QByteArray encodeWatchlistItemList(const QList<WatchlistItem> &items);
// The whole list or nothing.
std::optional<QList<WatchlistItem>> decodeWatchlistItemList(const QByteArray &json);

} // namespace quillmere
