#pragma once

#include "core/model/watchlistitem.h"

#include <QString>

#include <optional>

namespace quillmere {

struct PriceAlertDecision {
    bool notify = false;
    // The item's alertFired after this price.
    bool fired = false;
};

// Whether a freshly fetched lowest price raises the item's alert. It goes off once when the price
// is at or below the target and re-arms only after a price above the target. Without a target or
// without a price (0) nothing changes.
PriceAlertDecision decidePriceAlert(std::optional<qint64> targetPrice, bool alertFired,
                                    qint64 lowestPrice);

// "Price Alert: Xanax"
QString priceAlertTitle(const WatchlistItem &item);
// "$850K on the market (target $900K)"
QString priceAlertBody(const WatchlistItem &item);

} // namespace quillmere
