#pragma once

#include <QList>
#include <QString>

#include <optional>

class QJsonObject;

namespace quillmere {

// One offer from the item market or a bazaar.
struct MarketListing {
    qint64 price = 0;
    qint64 amount = 1;
    bool operator==(const MarketListing &) const = default;
};

// The outcome of reading one market reply.
struct MarketEvaluation {
    enum class Kind { apiError, noListings, prices };

    Kind kind = Kind::noListings;
    // The game's error message; present exactly when kind is apiError.
    std::optional<QString> apiError;
    // Usable listings, cheapest first; equal prices keep item market before bazaar.
    QList<MarketListing> listings;
    qint64 listingCount = 0;
    // Price and amount of the cheapest listing, 0 when there is none.
    qint64 lowestPrice = 0;
    qint64 lowestPriceQuantity = 0;
    // Price of the second cheapest listing, 0 with fewer than two. May equal lowestPrice.
    qint64 secondLowestPrice = 0;
};

// Reads a reply of the market endpoint: an API error outranks any listings; the current item
// market format is preferred over the older array, and bazaar listings are added to it.
MarketEvaluation evaluateMarketReply(const QJsonObject &reply);

} // namespace quillmere
