// The user reply as the game sends it: strict decoding of the typed record, the status record
// other programs read with the delay of its next announcement, and the lenient account-detail
// extraction of money, stats and attacks from the same object.
#include "core/model/accountdetails.h"
#include "core/model/tornresponse.h"
#include "core/state/statusreport.h"
#include "fuzzcheck.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>

using namespace quillmere;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    const QDateTime fetched = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    const QDateTime now = fetched.addSecs(90);

    QString error;
    const std::optional<TornResponse> response = decodeTornResponse(body, &error);
    FUZZ_CHECK(response.has_value() == error.isEmpty());
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (document.isObject()) {
        // The bytes and the parsed object are two doors to one decoder.
        FUZZ_CHECK(decodeTornResponse(document.object()) == response);
    } else {
        FUZZ_CHECK(!response);
    }
    if (response) {
        (void)response->bars();
        FUZZ_CHECK(response->unreadMessagesCount() >= 0);
        const QList<TornEvent> events = response->recentEvents();
        for (qsizetype i = 1; i < events.size(); ++i)
            FUZZ_CHECK(events[i - 1].timestamp >= events[i].timestamp);
        for (const TornEvent &event : events)
            (void)event.cleanEvent();
        if (response->travel) {
            FUZZ_CHECK(response->travel->remainingSeconds(fetched, now) >= 0);
            (void)response->travel->arrivalDate();
        }
        if (response->status)
            FUZZ_CHECK(response->status->timeRemaining(now) >= 0);
        if (response->chain)
            FUZZ_CHECK(response->chain->timeoutRemaining(fetched, now) >= 0);
        for (const std::optional<Bar> *bar :
             {&response->energy, &response->nerve, &response->life, &response->happy}) {
            if (*bar)
                (void)(*bar)->percentage();
        }
    }
    // The status record, also read long after the reply or with the clock set back.
    const StatusInputs inputs{response, fetched, fetched,
                              error.isEmpty() ? std::nullopt : std::optional(error), 3};
    for (const QDateTime &at : {now, fetched.addYears(30), fetched.addYears(-30)}) {
        const QJsonObject status = statusJson(inputs, at);
        (void)waybarJson(status);
        (void)statusSummary(status);
        if (const auto next = secondsToNextCountdownEnd(status))
            FUZZ_CHECK(*next > 0);
        if (const auto delay = announcementDelayMs(status))
            FUZZ_CHECK(*delay > 0);
    }

    if (!document.isObject())
        return 0;
    const AccountDetails details = extractAccountDetails(document.object());
    FUZZ_CHECK(details.money && details.stats);
    if (details.attacks) {
        const qint64 self = response && response->playerId ? *response->playerId : 1;
        for (const AttackResult &attack : *details.attacks) {
            (void)attack.opponentId(self);
            (void)attack.opponentName(self);
            FUZZ_CHECK(!attack.resultIcon(self).isEmpty());
            (void)attack.resultColor(self);
            (void)attack.timeAgo(now);
        }
    }
    return 0;
}
