#include "core/model/watchlistitem.h"

#include "core/model/jsonread.h"
#include "core/util/referencedate.h"

namespace quillmere {

using namespace Qt::Literals::StringLiterals;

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
    return object;
}

std::optional<WatchlistItem> decodeWatchlistItem(const QJsonObject &object) {
    using namespace jsonread;
    WatchlistItem item;
    std::optional<qint64> lowest;
    std::optional<qint64> quantity;
    std::optional<qint64> second;
    if (!readRequired(object, "id"_L1, item.id, nullptr) ||
        !readRequired(object, "name"_L1, item.name, nullptr) ||
        !readOptional(object, "lowestPrice"_L1, lowest, nullptr) ||
        !readOptional(object, "lowestPriceQuantity"_L1, quantity, nullptr) ||
        !readOptional(object, "secondLowestPrice"_L1, second, nullptr) ||
        !readOptionalInstant(object, "lastUpdated"_L1, item.lastUpdated, nullptr) ||
        !readOptional(object, "error"_L1, item.error, nullptr))
        return std::nullopt;
    item.lowestPrice = lowest.value_or(0);
    item.lowestPriceQuantity = quantity.value_or(0);
    item.secondLowestPrice = second.value_or(0);
    return item;
}

QByteArray encodeWatchlistItemList(const QList<WatchlistItem> &items) {
    return jsonread::encodeList(items, [](const WatchlistItem &item) { return toJson(item); });
}

std::optional<QList<WatchlistItem>> decodeWatchlistItemList(const QByteArray &json) {
    return jsonread::decodeList(json, decodeWatchlistItem);
}

} // namespace quillmere
