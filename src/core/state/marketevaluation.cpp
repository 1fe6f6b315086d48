#include "core/state/marketevaluation.h"

#include "core/api/tornapi.h"
#include "core/model/jsonread.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

namespace quillmere {

namespace {

// An array counts only when every element is an object; otherwise it is ignored as a whole.
std::optional<QJsonArray> arrayOfObjects(const QJsonValue &value) {
    if (!value.isArray())
        return std::nullopt;
    const QJsonArray array = value.toArray();
    const bool allObjects =
        std::all_of(array.begin(), array.end(), [](const QJsonValue &v) { return v.isObject(); });
    return allObjects ? std::optional(array) : std::nullopt;
}

void collect(const QJsonArray &array, QLatin1String priceKey, QLatin1String amountKey,
             QList<MarketListing> &out) {
    for (const QJsonValue &element : array) {
        const QJsonObject listing = element.toObject();
        const auto price = jsonread::integer(listing.value(priceKey));
        if (!price)
            continue;
        out.append({*price, jsonread::integer(listing.value(amountKey)).value_or(1)});
    }
}

} // namespace

MarketEvaluation evaluateMarketReply(const QJsonObject &reply) {
    MarketEvaluation result;

    if (const auto error = TornAPI::findTornAPIError(reply)) {
        result.kind = MarketEvaluation::Kind::apiError;
        result.apiError = error->error;
        return result;
    }

    const QJsonValue itemMarket = reply.value(QLatin1String("itemmarket"));
    const auto currentListings =
        itemMarket.isObject()
            ? arrayOfObjects(itemMarket.toObject().value(QLatin1String("listings")))
            : std::nullopt;
    if (currentListings) {
        collect(*currentListings, QLatin1String("price"), QLatin1String("amount"), result.listings);
    } else if (const auto olderListings = arrayOfObjects(itemMarket)) {
        collect(*olderListings, QLatin1String("cost"), QLatin1String("quantity"), result.listings);
    }
    if (const auto bazaar = arrayOfObjects(reply.value(QLatin1String("bazaar"))))
        collect(*bazaar, QLatin1String("cost"), QLatin1String("quantity"), result.listings);

    std::stable_sort(
        result.listings.begin(), result.listings.end(),
        [](const MarketListing &a, const MarketListing &b) { return a.price < b.price; });

    result.listingCount = result.listings.size();
    if (result.listings.isEmpty())
        return result;

    result.kind = MarketEvaluation::Kind::prices;
    result.lowestPrice = result.listings.at(0).price;
    result.lowestPriceQuantity = result.listings.at(0).amount;
    if (result.listings.size() >= 2)
        result.secondLowestPrice = result.listings.at(1).price;
    return result;
}

} // namespace quillmere
