// A market reply of either format, with bazaar listings and API errors.
#include "core/state/marketevaluation.h"
#include "fuzzcheck.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>

using namespace quillmere;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QJsonDocument document = QJsonDocument::fromJson(
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!document.isObject())
        return 0;
    const MarketEvaluation result = evaluateMarketReply(document.object());
    FUZZ_CHECK((result.kind == MarketEvaluation::Kind::apiError) == result.apiError.has_value());
    FUZZ_CHECK(result.listingCount == result.listings.size());
    FUZZ_CHECK((result.kind == MarketEvaluation::Kind::prices) == !result.listings.isEmpty());
    for (qsizetype i = 1; i < result.listings.size(); ++i)
        FUZZ_CHECK(result.listings[i - 1].price <= result.listings[i].price);
    if (result.listings.isEmpty()) {
        FUZZ_CHECK(result.lowestPrice == 0 && result.lowestPriceQuantity == 0);
        FUZZ_CHECK(result.secondLowestPrice == 0);
    } else {
        FUZZ_CHECK(result.lowestPrice == result.listings[0].price);
        FUZZ_CHECK(result.lowestPriceQuantity == result.listings[0].amount);
        FUZZ_CHECK(result.secondLowestPrice ==
                   (result.listings.size() > 1 ? result.listings[1].price : 0));
    }
    return 0;
}
