#include "core/model/watchlistitem.h"

#include "core/util/jsonfieldreader.h"
#include "core/util/referencedate.h"

namespace quillmere {

qint64 WatchlistItem::priceDifference() const {
    if (lowestPrice > 0 && secondLowestPrice > 0)
        return secondLowestPrice - lowestPrice;
    return 0;
}

QJsonObject toJson(const WatchlistItem &item) {
    QJsonObject object;
    object.insert(QLatin1String("id"), item.id);
    object.insert(QLatin1String("name"), item.name);
    object.insert(QLatin1String("lowestPrice"), item.lowestPrice);
    object.insert(QLatin1String("lowestPriceQuantity"), item.lowestPriceQuantity);
    object.insert(QLatin1String("secondLowestPrice"), item.secondLowestPrice);
    if (item.lastUpdated)
        object.insert(QLatin1String("lastUpdated"), toReferenceSeconds(*item.lastUpdated));
    if (item.error)
        object.insert(QLatin1String("error"), *item.error);
    // Written only when used, so lists without alerts look as they always did.
    if (item.targetPrice)
        object.insert(QLatin1String("targetPrice"), *item.targetPrice);
    if (item.alertFired)
        object.insert(QLatin1String("alertFired"), true);
    return object;
}

std::optional<WatchlistItem> decodeWatchlistItem(const QJsonObject &object) {
    JsonFieldReader reader(object);
    WatchlistItem item;
    item.id = reader.integer(QLatin1String("id"));
    item.name = reader.string(QLatin1String("name"));
    item.lowestPrice = reader.optionalInteger(QLatin1String("lowestPrice")).value_or(0);
    item.lowestPriceQuantity =
        reader.optionalInteger(QLatin1String("lowestPriceQuantity")).value_or(0);
    item.secondLowestPrice = reader.optionalInteger(QLatin1String("secondLowestPrice")).value_or(0);
    item.lastUpdated = reader.optionalInstant(QLatin1String("lastUpdated"));
    item.error = reader.optionalString(QLatin1String("error"));
    // The alert keys are read leniently: a hand-edited value there must not cost the list.
    item.targetPrice = JsonFieldReader::integerValue(object.value(QLatin1String("targetPrice")));
    if (item.targetPrice && *item.targetPrice <= 0)
        item.targetPrice.reset();
    item.alertFired = object.value(QLatin1String("alertFired")).toBool(false);
    if (!reader.ok())
        return std::nullopt;
    return item;
}

QByteArray encodeWatchlistItemList(const QList<WatchlistItem> &items) {
    return encodeJsonList(items, [](const WatchlistItem &item) { return toJson(item); });
}

std::optional<QList<WatchlistItem>> decodeWatchlistItemList(const QByteArray &json) {
    return decodeJsonList(json, decodeWatchlistItem);
}

} // namespace quillmere
