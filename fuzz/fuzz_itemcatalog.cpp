// The item catalogue: the game's reply, the cache file, and a search over what they gave.
#include "core/model/catalogitem.h"
#include "core/state/catalogsearch.h"
#include "fuzzcheck.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>

using namespace quillmere;

namespace {

void checkEntries(const QList<CatalogItem> &items, bool sorted) {
    FUZZ_CHECK(!items.isEmpty() && items.size() <= mostCatalogItems);
    for (qsizetype i = 0; i < items.size(); ++i) {
        const CatalogItem &item = items[i];
        FUZZ_CHECK(item.id > 0);
        FUZZ_CHECK(!item.name.trimmed().isEmpty() && item.name.size() <= longestCatalogName);
        FUZZ_CHECK(item.type.size() <= longestCatalogType);
        if (sorted && i > 0)
            FUZZ_CHECK(items[i - 1].id < item.id);
    }
}

void checkSearch(const QList<CatalogItem> &items, const QString &text) {
    const QList<CatalogItem> found = searchCatalog(items, text);
    FUZZ_CHECK(found.size() <= mostCatalogMatches);
    if (text.trimmed().isEmpty())
        FUZZ_CHECK(found.isEmpty());
    for (const CatalogItem &item : found)
        FUZZ_CHECK(items.contains(item));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    // The stored cache reads back exactly as it was written.
    if (const auto cache = decodeCatalogCache(bytes)) {
        checkEntries(cache->items, false);
        const auto again = decodeCatalogCache(encodeCatalogCache(*cache));
        FUZZ_CHECK(again && again->items == cache->items && again->fetchedAt == cache->fetchedAt);
    }
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject())
        return 0;
    qsizetype skipped = 0;
    const auto items = decodeCatalogReply(document.object(), &skipped);
    FUZZ_CHECK(skipped >= 0);
    if (!items)
        return 0;
    checkEntries(*items, true);
    for (const CatalogItem &item : *items) {
        checkSearch(*items, item.name.left(3));
        checkSearch(*items, QString::number(item.id));
    }
    return 0;
}
