// The JSON documents kept in the settings file. The first byte picks the document kind, the rest
// is the document. Whatever decodes must survive an encode and decode unchanged.
#include "core/model/appfeedbackstate.h"
#include "core/model/keyboardshortcut.h"
#include "core/model/notificationrule.h"
#include "core/model/travelnotificationsetting.h"
#include "core/model/watchlistitem.h"
#include "fuzzcheck.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

using namespace quillmere;

namespace {

template <typename Decode, typename Encode>
void roundTrip(const QByteArray &json, Decode decode, Encode encode) {
    const auto decoded = decode(json);
    if (!decoded)
        return;
    const auto again = decode(encode(*decoded));
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(*again == *decoded);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0)
        return 0;
    const QByteArray json(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    switch (data[0] % 5) {
    case 0:
        roundTrip(json, decodeNotificationRuleList, encodeNotificationRuleList);
        break;
    case 1:
        roundTrip(json, decodeTravelNotificationSettingList, encodeTravelNotificationSettingList);
        break;
    case 2:
        roundTrip(json, decodeKeyboardShortcutList, encodeKeyboardShortcutList);
        break;
    case 3:
        roundTrip(json, decodeWatchlistItemList, encodeWatchlistItemList);
        break;
    case 4:
        roundTrip(
            json, [](const QByteArray &bytes) { return decodeAppFeedbackState(bytes); },
            encodeAppFeedbackState);
        break;
    }
    return 0;
}
