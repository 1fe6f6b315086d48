// The faction reply, read leniently: anything that parses as an object yields a record.
#include "core/model/accountdetails.h"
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
    const FactionData first = parseFactionData(document.object());
    FUZZ_CHECK(parseFactionData(document.object()) == first);
    return 0;
}
