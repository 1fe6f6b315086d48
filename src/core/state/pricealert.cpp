#include "core/state/pricealert.h"

#include "core/util/accountformat.h"

namespace quillmere {

PriceAlertDecision decidePriceAlert(std::optional<qint64> targetPrice, bool alertFired,
                                    qint64 lowestPrice) {
    if (!targetPrice)
        return {false, false};
    if (lowestPrice <= 0)
        return {false, alertFired};
    if (lowestPrice <= *targetPrice)
        return {!alertFired, true};
    return {false, false};
}

QString priceAlertTitle(const WatchlistItem &item) {
    return QStringLiteral("Price Alert: ") + item.name;
}

QString priceAlertBody(const WatchlistItem &item) {
    return formatPrice(item.lowestPrice) + QStringLiteral(" on the market (target ") +
           formatPrice(item.targetPrice.value_or(0)) + QLatin1Char(')');
}

} // namespace quillmere
