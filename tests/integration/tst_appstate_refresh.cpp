// The refresh cycle end to end: the state object polls a loopback server through the real
// network stack, and every outcome must end in the right published fields.
#include "core/state/watchlist.h"
#include "support/appstateharness.h"
#include "support/fakecredentialstore.h"
#include "support/fixtures.h"
#include "support/logcapture.h"

#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTest>

using namespace quillmere;
using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

// Test data columns carry their values through Qt's meta-type system, so the enum has to be
// declared here before addColumn<RefreshErrorKind>() and QFETCH use it. The macro specialises a
// template that belongs to Qt, hence its place outside any namespace and the fully qualified name.
Q_DECLARE_METATYPE(quillmere::RefreshErrorKind)

namespace {

// Paths for the loopback server are relative to its root and have no leading slash. The counts
// taken from h.session.sentTo() use "/user/" with the slash, so the two forms are not
// interchangeable.
const QString userPath = QStringLiteral("user/");
const QString factionPath = QStringLiteral("faction/");

// Builds a small user reply in which only the energy bar varies: energyReply(100) gives 100 of
// 150, and the tests tell replies apart by that number. It says nothing about a faction, so a
// refresh that applies it goes on to send the faction request as well.
QByteArray energyReply(int current, int maximum = 150) {
    return QStringLiteral(R"({"name":"Tester","player_id":42,
        "energy":{"current":%1,"maximum":%2},"nerve":{"current":1,"maximum":50},
        "happy":{"current":1,"maximum":5000},"life":{"current":100,"maximum":100}})")
        .arg(current)
        .arg(maximum)
        .toUtf8();
}

} // namespace

// Qt Test runs the private slots in the order declared, and a slot ending in _data supplies the
// rows for the slot of the same name. Each test builds its own harness, so replies, clock and
// settings do not carry over. The logging filter rules are global to the process, which is why the
// tests that change them set them back. Replies given with enqueueReply() are used up in order,
// and after them the one given with setReply() answers every further request.
class TestAppStateRefresh : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void constructionSendsNothing();
    void refreshThatCannotStartSendsNothing_data();
    void refreshThatCannotStartSendsNothing();
    void goodReplyIsApplied();
    void requestCarriesSelectionsAndEncodedKey();
    void failuresKeepLastGoodData_data();
    void failuresKeepLastGoodData();
    void unreadableBodiesMoveLastUpdated_data();
    void unreadableBodiesMoveLastUpdated();
    void invalidKeyClearsData_data();
    void invalidKeyClearsData();
    void apiErrorSkipsFaction();
    void factionNeedsOkReplyWithId_data();
    void factionNeedsOkReplyWithId();
    void factionErrorKeepsPreviousFaction();
    void profileDecidesTheFactionRequest_data();
    void profileDecidesTheFactionRequest();
    void factionNumberedZeroIsNoFaction();
    void overtakenReplyIsDropped_data();
    void overtakenReplyIsDropped();
    void olderSuccessAppliesWhenNothingNewerWas();
    void lateKeyringAnswerFetchesAtOnce();
    void savedKeyFetchesOnce();
    void savingKeyDuringKeyringReadFetchesOnce();
    void launchPollsWhenKeyIsKnown();
    void launchPollsOnceTheKeyArrives();
    void takeOffChangesTheLabelOnce();
    void serverTextIsRedacted();
    void echoedKeyNeverReachesTheState();
    void encodedApiRootIsKept();
    void tooManyRequestsSlowsDown();
    void newIntervalRestartsPolling_data();
    void newIntervalRestartsPolling();
    void marketTooManyRequestsSlowsEverything();
    void loadingLastsAtLeastHalfASecond();
    void slowFetchResetsLoadingAtOnce();
    void firstFetchWaitsForKeyring();
    void keyNeverReachesTheLog();
    void damagedDocumentsFallBackToDefaults();
};

// Waiting until the key store is ready matters: a request set off by the key's arrival would
// otherwise come after the checks and go unnoticed.
void TestAppStateRefresh::constructionSendsNothing() {
    AppStateHarness h;
    AppState &state = h.makeState();
    QTRY_VERIFY(h.apiKeys->isReady());
    QVERIFY(h.session.sent.isEmpty());
    QVERIFY(!state.isPolling());
    // Nothing has been fetched yet, but the fetch time already holds the clock's present time and
    // is not an invalid date.
    QCOMPARE(state.lastFetchTime(), h.clock.now());
    QCOMPARE(state.travelSecondsRemaining(), 0);
    QVERIFY(!state.isLoading());
    QCOMPARE(state.notificationRules().size(), 5);
    QCOMPARE(state.travelNotificationSettings().size(), 4);
    // The built-in lists are also stored at once.
    QVERIFY(h.settings->document(keys::notificationRules).has_value());
    QVERIFY(h.settings->document(keys::travelNotificationSettings).has_value());
}

// Each row fails at a different check. The first has no key. The second has a good key, so that
// the refresh gets as far as looking at the address.
void TestAppStateRefresh::refreshThatCannotStartSendsNothing_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("apiBase");
    QTest::addColumn<QString>("error");
    QTest::addColumn<RefreshErrorKind>("kind");
    QTest::newRow("no key") << QString() << QString() << QStringLiteral("API Key required")
                            << RefreshErrorKind::keyRequired;
    // A space cannot stand in a host name, and QUrl does not repair it there, so the whole address
    // becomes invalid.
    QTest::newRow("invalid address")
        << AppStateHarness::testKey() << QStringLiteral("http://exa mple.invalid/")
        << QStringLiteral("Invalid URL") << RefreshErrorKind::invalidUrl;
}

void TestAppStateRefresh::refreshThatCannotStartSendsNothing() {
    QFETCH(QString, key);
    QFETCH(QString, apiBase);
    QFETCH(QString, error);
    QFETCH(RefreshErrorKind, kind);
    AppStateHarness h(key);
    // An empty column means the harness keeps its own address. A replacement has to be in the
    // configuration before makeState() builds the state from it.
    if (!apiBase.isEmpty())
        h.config.apiBase = QUrl(apiBase);
    AppState &state = h.makeState();
    QSignalSpy loading(&state, &AppState::isLoadingChanged);
    // The refresh must still come to an end when it sends nothing, or a caller waiting for it
    // would hang. The error is published without the loading flag changing even once, which the
    // spy confirms.
    QVERIFY(h.refresh());
    QCOMPARE(state.errorText(), error);
    QVERIFY(state.errorKind() == kind);
    QVERIFY(loading.isEmpty());
    QVERIFY(h.session.sent.isEmpty());
}

void TestAppStateRefresh::goodReplyIsApplied() {
    AppStateHarness h;
    h.server.setReply(userPath, LoopbackReply::fixture(QStringLiteral("user-combined-okay.json")));
    AppState &state = h.makeState();
    // Both times are compared with the clock below, and lastFetchTime() starts out equal to it at
    // construction. Without these ten seconds that check would pass even if the refresh left the
    // time alone.
    h.clock.advance(10);
    QVERIFY(h.refresh());
    QVERIFY(!state.errorMsg().has_value());
    QVERIFY(!state.errorKind().has_value());
    QVERIFY(state.data().has_value());
    QCOMPARE(state.data()->name, QStringLiteral("microdust"));
    QCOMPARE(state.data()->playerId, 2587304);
    QCOMPARE(state.lastUpdated(), h.clock.now());
    QCOMPARE(state.lastFetchTime(), h.clock.now());
    QVERIFY(state.moneyData().has_value());
    QCOMPARE(state.moneyData()->cash, 4421187);
    QVERIFY(state.factionData().has_value());
    QCOMPARE(state.factionData()->name, QStringLiteral("Faction"));
    QCOMPARE(state.factionData()->respect, 981495);
    // The user reply led to exactly one faction request. This test sets no faction reply, so the
    // faction values above come from what the harness serves by itself.
    QCOMPARE(h.server.requestsFor(factionPath).size(), 1);
}

void TestAppStateRefresh::requestCarriesSelectionsAndEncodedKey() {
    AppStateHarness h;
    h.server.setReply(userPath, LoopbackReply::fixture(QStringLiteral("user-combined-okay.json")));
    h.makeState();
    QVERIFY(h.refresh());
    const auto requests = h.server.requestsFor(userPath);
    // This also guards the first() calls below, which must not be made on an empty list.
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().method, QByteArray("GET"));
    // The list is compared as one string, so its order counts too. Adding, dropping or moving a
    // selection in the request has to be matched here.
    QCOMPARE(requests.first().queryItem(QStringLiteral("selections")),
             QStringLiteral("basic,bars,cooldowns,travel,profile,events,messages,money,battlestats,"
                            "attacks,properties,refills"));
    // '&' and '#' in a pasted key must not split the query.
    QCOMPARE(requests.first().queryItem(QStringLiteral("key")), AppStateHarness::testKey());
    // The faction request is built separately from the user request, so the encoding of the key is
    // checked on it as well.
    QCOMPARE(h.server.requestsFor(factionPath).first().queryItem(QStringLiteral("key")),
             AppStateHarness::testKey());
}

// The behaviour column is an int that the test casts back to the enum. In the rows with status 200
// the status is not what fails: the transport breaks first, so the behaviour decides the outcome.
void TestAppStateRefresh::failuresKeepLastGoodData_data() {
    QTest::addColumn<int>("behaviour");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("errorPrefix");
    QTest::addColumn<RefreshErrorKind>("kind");
    using B = LoopbackReply::Behaviour;
    using K = RefreshErrorKind;
    QTest::newRow("502") << int(B::Answer) << 502 << QStringLiteral("HTTP Error: 502")
                         << K::httpError;
    QTest::newRow("500") << int(B::Answer) << 500 << QStringLiteral("HTTP Error: 500")
                         << K::httpError;
    // This row ends only because the test shortens the request timeout to 300 ms. The wording
    // after the prefix comes from the network layer, so the row fixes the prefix alone.
    QTest::newRow("never answers")
        << int(B::NeverAnswer) << 200 << QStringLiteral("Network error: ") << K::networkError;
    QTest::newRow("closed without reply")
        << int(B::CloseImmediately) << 200 << QStringLiteral("Network error: ") << K::networkError;
    QTest::newRow("cut off mid-body")
        << int(B::CutBody) << 200 << QStringLiteral("Network error: ") << K::networkError;
    // Sent back to itself on every request.
    QTest::newRow("redirect loop")
        << int(B::Answer) << 302 << QStringLiteral("Network error: Too many redirects")
        << K::networkError;
}

// The first refresh takes the queued good reply and the second one takes the standing failure.
// Afterwards the published data and its time must be those of the first, with only the error
// changed.
void TestAppStateRefresh::failuresKeepLastGoodData() {
    QFETCH(int, behaviour);
    QFETCH(int, status);
    QFETCH(QString, errorPrefix);
    QFETCH(RefreshErrorKind, kind);
    AppStateHarness h;
    h.server.enqueueReply(userPath, LoopbackReply::json(energyReply(100)));
    // The failing reply carries a body that would decode perfectly well, with energy 10. If the
    // body of an error or of a broken transfer were applied after all, the check for 100 below
    // would find 10.
    LoopbackReply failing = LoopbackReply::json(energyReply(10), status);
    failing.behaviour = static_cast<LoopbackReply::Behaviour>(behaviour);
    // Integer division picks out the redirect row: 302 / 100 is 3, while 502 gives 5 and 200 gives
    // 2. The Location header becomes "/user/", the same path again, so the standing reply keeps
    // redirecting to itself until the network stack gives up.
    if (status / 100 == 3)
        failing.extraHeaders.append({"Location", "/" + userPath.toUtf8()});
    h.server.setReply(userPath, failing);
    AppState &state = h.makeState();
    h.setRequestTimeout(300ms);
    QVERIFY(h.refresh());
    QVERIFY(state.data().has_value());
    const QDateTime applied = state.lastUpdated();

    // Moving the clock makes the later comparison meaningful: had the failure updated
    // lastUpdated(), it would now be 30 seconds past the saved time.
    h.clock.advance(30);
    QVERIFY(h.refresh());
    QVERIFY2(state.errorText().startsWith(errorPrefix), qPrintable(state.errorText()));
    QVERIFY(state.errorKind() == kind);
    // A prefix ending in ": " leaves the rest open, so some text must follow it. "Network error: "
    // is such a prefix. "HTTP Error: 502" and the redirect message are already complete and skip
    // this check.
    if (errorPrefix.endsWith(QLatin1String(": ")))
        QVERIFY(state.errorText().size() > errorPrefix.size());
    QCOMPARE(state.data()->energy->current, 100);
    QCOMPARE(state.lastUpdated(), applied);
    // Failed user fetches do not go on to the faction.
    QCOMPARE(h.server.requestsFor(factionPath).size(), 1);
}

// The rows fall into two groups. A body that is not a JSON object fails to parse. A JSON object
// whose members are missing or have the wrong type fails to decode. Each group has its own text
// and error kind.
void TestAppStateRefresh::unreadableBodiesMoveLastUpdated_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("error");
    QTest::addColumn<RefreshErrorKind>("kind");
    const QString parse = QStringLiteral("Failed to parse response");
    const auto unreadable = RefreshErrorKind::unreadableReply;
    const auto undecodable = RefreshErrorKind::undecodableReply;
    const QString decode = QStringLiteral("Failed to decode user data");
    QTest::newRow("not json") << QByteArray("<html>busy</html>") << parse << unreadable;
    // A list, like the bare number in the next row, is valid JSON. It still counts as a parse
    // failure, because the reply must be an object at the top level.
    QTest::newRow("json list") << QByteArray("[1,2,3]") << parse << unreadable;
    QTest::newRow("json number") << QByteArray("42") << parse << unreadable;
    QTest::newRow("empty") << QByteArray() << parse << unreadable;
    // The bytes 0xff and 0xfe cannot occur anywhere in valid UTF-8, so this body fails although
    // its JSON structure is complete.
    QTest::newRow("invalid utf-8") << QByteArray("{\"name\":\"\xff\xfe\"}") << parse << unreadable;
    QTest::newRow("10 MB of filler")
        << LoopbackReply::hugeBodyPattern(10 * 1024 * 1024) << parse << unreadable;
    QTest::newRow("travel is text")
        << QByteArray(R"({"travel":"Mexico"})") << decode << undecodable;
    // The text "50" is not converted to the number 50, and one field of the wrong type makes the
    // whole reply undecodable.
    QTest::newRow("energy current is text")
        << QByteArray(R"({"energy":{"current":"50","maximum":150}})") << decode << undecodable;
    // A cooldowns object has to be complete: drug and medical are there, but the missing booster
    // is enough to refuse the reply.
    QTest::newRow("cooldowns lacks booster")
        << QByteArray(R"({"cooldowns":{"drug":0,"medical":0}})") << decode << undecodable;
    QTest::newRow("events non-empty list")
        << QByteArray(R"({"events":[1]})") << decode << undecodable;
    QTest::newRow("status until fraction")
        << QByteArray(R"({"status":{"state":"Okay","until":1.5}})") << decode << undecodable;
    // An empty object parses but holds nothing the decoder knows. It must be reported, since
    // taking it as good would leave the player with blank data and no error.
    QTest::newRow("empty object") << QByteArray("{}") << decode << undecodable;
    QTest::newRow("no known member")
        << QByteArray(R"({"profile":{"x":1},"money_onhand":5})") << decode << undecodable;
}

// In contrast to failuresKeepLastGoodData, the server did answer here, so lastUpdated() moves on
// to the present time. The data itself still stays that of the first reply.
void TestAppStateRefresh::unreadableBodiesMoveLastUpdated() {
    QFETCH(QByteArray, body);
    QFETCH(QString, error);
    QFETCH(RefreshErrorKind, kind);
    AppStateHarness h;
    h.server.enqueueReply(userPath, LoopbackReply::json(energyReply(100)));
    h.server.setReply(userPath, LoopbackReply::json(body));
    AppState &state = h.makeState();
    QVERIFY(h.refresh());
    const auto moneyBefore = state.moneyData();
    h.clock.advance(30);
    // The wait is given explicitly because one row has to send and read a body of 10 MB before the
    // refresh is over.
    QVERIFY(h.refresh(10000));
    QCOMPARE(state.errorText(), error);
    QVERIFY(state.errorKind() == kind);
    QCOMPARE(state.lastUpdated(), h.clock.now());
    QCOMPARE(state.data()->energy->current, 100);
    // One row contains "money_onhand":5. The comparison shows that no part of a refused reply
    // slips through into the money data.
    QCOMPARE(state.moneyData(), moneyBefore);
    // The faction is still fetched after an unreadable user reply.
    QCOMPARE(h.server.requestsFor(factionPath).size(), 2);
}

// Both statuses are taken as a refused key, unlike the 500 and 502 replies, which are plain HTTP
// errors and leave the data in place.
void TestAppStateRefresh::invalidKeyClearsData_data() {
    QTest::addColumn<int>("status");
    QTest::newRow("403") << 403;
    QTest::newRow("404") << 404;
}

void TestAppStateRefresh::invalidKeyClearsData() {
    QFETCH(int, status);
    AppStateHarness h;
    h.server.enqueueReply(userPath, LoopbackReply::json(energyReply(100)));
    // With status 200 the body "{}" would be a decoding failure. Here the status is judged before
    // the body, so the outcome is an invalid key.
    h.server.enqueueReply(userPath, LoopbackReply::json("{}", status));
    h.server.enqueueReply(userPath, LoopbackReply::json(energyReply(120)));
    AppState &state = h.makeState();
    QVERIFY(h.refresh());
    QVERIFY(h.refresh());
    QCOMPARE(state.errorText(), QStringLiteral("Invalid API Key"));
    QVERIFY(!state.data().has_value());
    // A refused key does not block later attempts: the same key is sent again, and a good reply
    // clears the error and brings the data back.
    QVERIFY(h.refresh());
    QVERIFY(!state.errorMsg().has_value());
    QCOMPARE(state.data()->energy->current, 120);
}

// An error object inside the reply is treated more mildly than a 403: the server's text is shown
// after "API Error: ", while the data and its time stay. The single faction request counted at the
// end is the one from the first refresh.
void TestAppStateRefresh::apiErrorSkipsFaction() {
    AppStateHarness h;
    h.server.enqueueReply(userPath, LoopbackReply::json(energyReply(100)));
    h.server.setReply(userPath,
                      LoopbackReply::fixture(QStringLiteral("error-2-incorrect-key.json")));
    AppState &state = h.makeState();
    QVERIFY(h.refresh());
    const QDateTime applied = state.lastUpdated();
    QVERIFY(h.refresh());
    QCOMPARE(state.errorText(), QStringLiteral("API Error: Incorrect key"));
    QCOMPARE(state.data()->energy->current, 100);
    QCOMPARE(state.lastUpdated(), applied);
    QCOMPARE(h.server.requestsFor(factionPath).size(), 1);
}

// Only a reply with status 200 and a numeric "ID" may replace the faction on show. Each row breaks
// at most one of these conditions, except the 503 row, which breaks both.
void TestAppStateRefresh::factionNeedsOkReplyWithId_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("replaces");
    // The same complete body is used with 200 and with 500, so the status alone makes the
    // difference between those two rows.
    const QByteArray owls = R"({"ID":77,"name":"Night Owls","respect":5,
                                "chain":{"current":12,"max":25,"timeout":180,"cooldown":0}})";
    QTest::newRow("200 with an ID") << 200 << owls << true;
    QTest::newRow("500 with a JSON body") << 500 << owls << false;
    QTest::newRow("503 empty object") << 503 << QByteArray("{}") << false;
    QTest::newRow("200 empty object") << 200 << QByteArray("{}") << false;
    // Member names are compared with their case, so "id" does not count as "ID". The next row has
    // the right name but gives the number as text, which is refused as well.
    QTest::newRow("200 lower-case id")
        << 200 << QByteArray(R"({"id":77,"name":"Night Owls"})") << false;
    QTest::newRow("200 ID as text")
        << 200 << QByteArray(R"({"ID":"77","name":"Night Owls"})") << false;
}

void TestAppStateRefresh::factionNeedsOkReplyWithId() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, replaces);
    AppStateHarness h;
    h.server.setReply(userPath, LoopbackReply::json(energyReply(100)));
    h.server.enqueueReply(factionPath,
                          LoopbackReply::fixture(QStringLiteral("faction-basic.json")));
    h.server.enqueueReply(factionPath, LoopbackReply::json(body, status));
    AppState &state = h.makeState();
    QVERIFY(h.refresh());
    const auto before = state.factionData();
    QVERIFY(before.has_value());
    // The spy starts after the first refresh, so it counts only what the second one does: one
    // signal for a replacement, none when the old faction is kept.
    QSignalSpy changed(&state, &AppState::factionDataChanged);
    QVERIFY(h.refresh());
    QCOMPARE(h.server.requestsFor(factionPath).size(), 2);
    if (replaces) {
        QCOMPARE(state.factionData()->factionId, 77);
        QCOMPARE(state.factionData()->name, QStringLiteral("Night Owls"));
        QCOMPARE(state.factionData()->chain.timeout, 180);
        QCOMPARE(changed.count(), 1);
    } else {
        QCOMPARE(state.factionData(), before);
        QCOMPARE(changed.count(), 0);
    }
    // Even the 500 and 503 replies leave no error here. A failed faction request is not reported
    // as long as the user request went well.
    QVERIFY(!state.errorMsg().has_value());
}

// Three refreshes use the three queued faction replies in order: a good one, an error object and a
// bare list. Neither of the last two may clear or change the faction, or raise an error.
void TestAppStateRefresh::factionErrorKeepsPreviousFaction() {
    AppStateHarness h;
    h.server.setReply(userPath, LoopbackReply::json(energyReply(100)));
    h.server.enqueueReply(factionPath,
                          LoopbackReply::fixture(QStringLiteral("faction-basic.json")));
    h.server.enqueueReply(factionPath,
                          LoopbackReply::fixture(QStringLiteral("error-2-incorrect-key.json")));
    h.server.enqueueReply(factionPath, LoopbackReply::json("[]"));
    AppState &state = h.makeState();
    QVERIFY(h.refresh());
    const auto faction = state.factionData();
    QVERIFY(faction.has_value());
    QVERIFY(h.refresh());
    QVERIFY(h.refresh());
    QCOMPARE(state.factionData(), faction);
    QVERIFY(!state.errorMsg().has_value());
}

// Each row is a fragment of JSON, a member without the outer braces, which the test places inside
// a user reply. Only a numeric faction_id of 0 saves the faction request. When in doubt the server
// is asked.
void TestAppStateRefresh::profileDecidesTheFactionRequest_data() {
    QTest::addColumn<QByteArray>("profileFaction");
    QTest::addColumn<bool>("asked");
    QTest::newRow("member") << QByteArray(R"("faction":{"faction_id":33007,"faction_name":"HAKA"})")
                            << true;
    // What the game sends for a player outside any faction.
    QTest::newRow("outside")
        << QByteArray(R"("faction":{"position":"None","faction_id":0,"days_in_faction":0,)"
                      R"("faction_name":"None","faction_tag":"None"})")
        << false;
    // A reply that does not mention a faction proves nothing, so the request is still sent. The
    // text "0" in the next row is no number and is treated in the same way.
    QTest::newRow("profile silent") << QByteArray(R"("gender":"Male")") << true;
    QTest::newRow("faction id as text") << QByteArray(R"("faction":{"faction_id":"0"})") << true;
}

void TestAppStateRefresh::profileDecidesTheFactionRequest() {
    QFETCH(QByteArray, profileFaction);
    QFETCH(bool, asked);
    AppStateHarness h;
    // First a member with a faction on show, then the reply under test.
    h.server.enqueueReply(userPath,
                          LoopbackReply::json(R"({"player_id":42,"faction":{"faction_id":1}})"));
    // The fragment is joined into a full reply, for example {"player_id":42,"gender":"Male"}. As
    // the standing reply it answers both of the refreshes that follow.
    h.server.setReply(userPath, LoopbackReply::json("{\"player_id\":42," + profileFaction + "}"));
    h.server.setReply(factionPath, LoopbackReply::fixture(QStringLiteral("faction-basic.json")));
    AppState &state = h.makeState();
    QVERIFY(h.refresh());
    QVERIFY(state.factionData().has_value());
    QSignalSpy changed(&state, &AppState::factionDataChanged);
    // The first refresh has already been counted, so only the difference is compared. The clock
    // stands still during the test, which keeps every request inside the last minute.
    const int requestsBefore = state.apiRequestsLastMinute();
    QVERIFY(h.refresh());
    QVERIFY(h.refresh());
    // One faction request comes from the first refresh. Two more make 3 if the profile allows
    // them, otherwise it stays at 1. Counting the user requests too, the two later refreshes cost
    // 4 requests or only 2.
    QCOMPARE(h.server.requestsFor(factionPath).size(), asked ? 3 : 1);
    QCOMPARE(state.apiRequestsLastMinute() - requestsBefore, asked ? 4 : 2);
    QCOMPARE(state.isOutsideFaction(), !asked);
    QCOMPARE(state.factionData().has_value(), asked);
    // Leaving is published once, however many polls say it again.
    QCOMPARE(changed.count(), asked ? 0 : 1);
    QVERIFY(!state.errorMsg().has_value());
}

// The user reply is silent about the faction, so the faction reply has to decide. A numeric ID of
// 0 is a real answer meaning no faction, whereas a reply without any ID leaves the previous state
// alone.
void TestAppStateRefresh::factionNumberedZeroIsNoFaction() {
    AppStateHarness h;
    h.server.setReply(userPath, LoopbackReply::json(energyReply(100)));
    h.server.enqueueReply(factionPath, LoopbackReply::json(R"({"ID":0,"name":"","respect":0})"));
    h.server.setReply(factionPath, LoopbackReply::fixture(QStringLiteral("faction-basic.json")));
    AppState &state = h.makeState();
    QVERIFY(h.refresh());
    QVERIFY(state.isOutsideFaction());
    QVERIFY(!state.factionData().has_value());
    // Joining one later shows it.
    QVERIFY(h.refresh());
    QVERIFY(!state.isOutsideFaction());
    QCOMPARE(state.factionData()->name, QStringLiteral("Faction"));
}

// Each late reply would leave a visible trace if it were applied: energy 140 in place of 150, an
// error text, or, for the 403, cleared data. The checks at the end of the test look for all three.
void TestAppStateRefresh::overtakenReplyIsDropped_data() {
    QTest::addColumn<QByteArray>("lateBody");
    QTest::addColumn<int>("lateStatus");
    QTest::newRow("older data") << energyReply(140) << 200;
    QTest::newRow("older server error") << QByteArray("{}") << 502;
    QTest::newRow("older invalid key") << QByteArray("{}") << 403;
    QTest::newRow("older api error")
        << QByteArray(R"({"error":{"code":2,"error":"Incorrect key"}})") << 200;
    QTest::newRow("older unreadable body") << QByteArray("[]") << 200;
}

void TestAppStateRefresh::overtakenReplyIsDropped() {
    QFETCH(QByteArray, lateBody);
    QFETCH(int, lateStatus);
    AppStateHarness h;
    // The first request is held back; the second, sent later for a newly saved key (a refresh
    // for the same key would join the first), is answered first.
    h.server.enqueueReply(userPath, LoopbackReply::json(lateBody, lateStatus).heldUntilReleased());
    h.server.enqueueReply(userPath, LoopbackReply::json(energyReply(150)));
    AppState &state = h.makeState();
    QSignalSpy finished(&state, &AppState::refreshFinished);
    QSignalSpy held(&h.server, &LoopbackServer::requestHeld);
    // fetchData() is called directly because the reply is held back: h.refresh() waits for the end
    // of the fetch, which cannot come before the release.
    state.fetchData();
    // The second request may go out only after the server has received the first. Otherwise the
    // two could take the queued replies in the wrong order, and the held one would go to the newer
    // request.
    QVERIFY(held.wait(5000));
    h.apiKeys->setApiKey(QStringLiteral("NEWKEY"));
    state.fetchData();
    QVERIFY(finished.wait(5000));
    QCOMPARE(state.data()->energy->current, 150);
    QVERIFY(h.server.release(userPath));
    // A dropped reply still ends its refresh with refreshFinished, so the signal arrives twice in
    // all. Without it this wait would run into its time limit.
    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.count(), 2);
    QVERIFY(state.data().has_value());
    QCOMPARE(state.data()->energy->current, 150);
    QVERIFY2(!state.errorMsg().has_value(), qPrintable(state.errorText()));
}

// This is the counterpart of overtakenReplyIsDropped: being overtaken is not enough to discard a
// good reply. It is dropped only if newer data has been applied, and here the newer request
// brought none.
void TestAppStateRefresh::olderSuccessAppliesWhenNothingNewerWas() {
    AppStateHarness h;
    // First run: a slow good reply, overtaken by a fast server error.
    h.server.enqueueReply(userPath, LoopbackReply::json(energyReply(140)).heldUntilReleased());
    h.server.enqueueReply(userPath, LoopbackReply::json("{}", 502));
    AppState &state = h.makeState();
    QSignalSpy finished(&state, &AppState::refreshFinished);
    QSignalSpy held(&h.server, &LoopbackServer::requestHeld);
    state.fetchData();
    QVERIFY(held.wait(5000));
    h.apiKeys->setApiKey(QStringLiteral("NEWKEY"));
    state.fetchData();
    QVERIFY(finished.wait(5000));
    QCOMPARE(state.errorText(), QStringLiteral("HTTP Error: 502"));
    // No reply has been applied so far, so there is no data yet. That is what allows the older
    // reply to count once it is released.
    QVERIFY(!state.data().has_value());

    QVERIFY(h.server.release(userPath));
    QVERIFY(finished.wait(5000));
    // The older data is the newest there is; the newer failure still shows.
    QVERIFY(state.data().has_value());
    QCOMPARE(state.data()->energy->current, 140);
    QCOMPARE(state.lastUpdated(), h.clock.now());
    // The late success fills in the data but does not clear the error, since that belongs to the
    // more recent request.
    QCOMPARE(state.errorText(), QStringLiteral("HTTP Error: 502"));
    QVERIFY(state.errorKind() == RefreshErrorKind::httpError);
}

void TestAppStateRefresh::lateKeyringAnswerFetchesAtOnce() {
    AppStateHarness h;
    // The keyring answers only after the key store gave up waiting for it.
    FakeCredentialStore keyring;
    keyring.entries.insert(QStringLiteral("apiKey"), AppStateHarness::testKey());
    // In this mode a read stays open until releaseHeld(). Together with the timeout of 50 ms set
    // below, the key store gives up first and gets the answer afterwards.
    keyring.setReadMode(FakeCredentialStore::Mode::Hold);
    h.keyringOverride = &keyring;
    h.keyringTimeout = 50ms;
    h.server.setReply(userPath, LoopbackReply::json(energyReply(100)));
    AppState &state = h.makeState();
    QSignalSpy finished(&state, &AppState::refreshFinished);
    state.fetchData();
    // The error does not appear at once: the fetch waits for the keyring and reports the missing
    // key only when the key store stops waiting.
    QTRY_COMPARE(state.errorText(), QStringLiteral("API Key required"));
    QVERIFY(state.errorKind() == RefreshErrorKind::keyRequired);
    QVERIFY(h.session.sent.isEmpty());

    keyring.releaseHeld();
    // No further fetchData() call is made. The late key alone has to set off the fetch, and
    // exactly one, and that fetch also clears the error shown before.
    QTRY_COMPARE(h.session.sentTo(QStringLiteral("/user/")), 1);
    QTRY_VERIFY(state.data().has_value());
    QVERIFY(!state.errorMsg().has_value());
    QCOMPARE(h.server.requestsFor(userPath).first().queryItem(QStringLiteral("key")),
             AppStateHarness::testKey());
}

void TestAppStateRefresh::savedKeyFetchesOnce() {
    // The braces matter: with QString() in their place the line would declare a function named h
    // and create no harness.
    AppStateHarness h(QString{});
    h.server.setReply(userPath, LoopbackReply::json(energyReply(100)));
    AppState &state = h.makeState();
    QVERIFY(h.refresh());
    QCOMPARE(state.errorText(), QStringLiteral("API Key required"));
    // What the settings screen does on "Save & Connect".
    QSignalSpy finished(&state, &AppState::refreshFinished);
    // This one call stores the key, fetches and starts polling. Both the key change and the start
    // of polling could ask for a fetch, and together they may send only one.
    state.connectWithKey(QStringLiteral("TESTKEYSAVED0001"));
    QVERIFY(finished.wait(5000));
    // The session counts what the application sent and the server what arrived. Comparing both
    // would also reveal a second request that was sent but had not reached the server.
    QCOMPARE(h.session.sentTo(QStringLiteral("/user/")), 1);
    QCOMPARE(h.server.requestsFor(userPath).size(), 1);
    QVERIFY(state.data().has_value());
    QVERIFY(state.isPolling());
}

void TestAppStateRefresh::savingKeyDuringKeyringReadFetchesOnce() {
    AppStateHarness h(QString{});
    FakeCredentialStore keyring;
    keyring.setReadMode(FakeCredentialStore::Mode::Hold);
    h.keyringOverride = &keyring;
    h.server.setReply(userPath, LoopbackReply::json(energyReply(100)));
    AppState &state = h.makeState();
    QSignalSpy finished(&state, &AppState::refreshFinished);
    // The panel opened while the keyring is still being read: that fetch waits.
    state.startPolling();
    // Polling has been started, but the key is still unknown, so the first request has to be put
    // off and not sent without a key.
    QVERIFY(h.session.sent.isEmpty());
    // "Save & Connect" meanwhile.
    state.connectWithKey(QStringLiteral("TESTKEYSAVED0001"));
    // The count is checked without waiting: the request goes out within connectWithKey() itself,
    // although the keyring has still not answered. The fetch put off earlier must not add a second
    // one.
    QCOMPARE(h.session.sentTo(QStringLiteral("/user/")), 1);
    QVERIFY(finished.wait(5000));
    // The keyring's late answer changes nothing.
    keyring.releaseHeld();
    // Delivers whatever the released answer has queued, so that a second fetch would have been
    // sent before the counts are compared. The keyring holds no entry, and its empty answer must
    // not replace the key just saved.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(h.session.sentTo(QStringLiteral("/user/")), 1);
    QCOMPARE(state.apiKey(), QStringLiteral("TESTKEYSAVED0001"));
    QVERIFY(state.data().has_value());
    QVERIFY(state.isPolling());
}

void TestAppStateRefresh::launchPollsWhenKeyIsKnown() {
    AppStateHarness h;
    h.server.setReply(userPath, LoopbackReply::json(energyReply(100)));
    AppState &state = h.makeState();
    QSignalSpy finished(&state, &AppState::refreshFinished);
    state.startPollingAtLaunch();
    // Starting at launch waits for the key to be read, so polling begins only after some turns of
    // the event loop. The first request is sent in the same step, which is why the next line need
    // not wait.
    QTRY_VERIFY(state.isPolling());
    QCOMPARE(h.session.sentTo(QStringLiteral("/user/")), 1);
    QVERIFY(finished.wait(5000));
    QVERIFY(state.data().has_value());
    // The panel opening later still polls at once.
    h.clock.advance(RefreshCycle::minimumRequestSpacing.count());
    // The clock was moved on by the minimum spacing first, because starting again sooner would not
    // repeat the request. The second one is sent within this call.
    state.startPolling();
    QCOMPARE(h.session.sentTo(QStringLiteral("/user/")), 2);
}

void TestAppStateRefresh::launchPollsOnceTheKeyArrives() {
    AppStateHarness h(QString{});
    h.server.setReply(userPath, LoopbackReply::json(energyReply(100)));
    AppState &state = h.makeState();
    state.startPollingAtLaunch();
    QTRY_VERIFY(h.apiKeys->isReady());
    // The state may react to the ready key store through queued events. They are delivered first,
    // so that an unwanted start would show in the checks below.
    QCoreApplication::sendPostedEvents();
    // No key: nothing to poll with, and no error raised behind the user's back.
    QVERIFY(!state.isPolling());
    QVERIFY(h.session.sent.isEmpty());
    QVERIFY(!state.errorMsg().has_value());

    QSignalSpy finished(&state, &AppState::refreshFinished);
    state.connectWithKey(QStringLiteral("TESTKEYSAVED0001"));
    // The attempt at launch must not have used up the start: once a key is given, polling begins
    // within the call, before any reply has come.
    QVERIFY(state.isPolling());
    QCOMPARE(h.session.sentTo(QStringLiteral("/user/")), 1);
    QVERIFY(finished.wait(5000));
    QVERIFY(state.data().has_value());
}

void TestAppStateRefresh::takeOffChangesTheLabelOnce() {
    AppStateHarness h;
    // The times in the reply are reckoned from the fake clock: departure 800 seconds ago, arrival
    // in 754 seconds. As 754 is 12 times 60 plus 34, the label has to read 12:34.
    const qint64 now = h.clock.now().toSecsSinceEpoch();
    h.server.setReply(
        userPath,
        LoopbackReply::json(QStringLiteral(R"({"name":"Flyer","travel":{"destination":"Mexico",
            "timestamp":%1,"departed":%2,"time_left":754}})")
                                .arg(now + 754)
                                .arg(now - 800)
                                .toUtf8()));
    AppState &state = h.makeState();
    QStringList seen;
    // The text is recorded while the signal is being sent, so a label shown only for a moment
    // would be caught as well. "<symbol>" stands for content without text.
    connect(&state, &AppState::menuBarContentChanged, &state,
            [&] { seen.append(state.menuBarContent().text.value_or(QStringLiteral("<symbol>"))); });
    QVERIFY(h.refresh());
    // Comparing the whole list shows two things at once: the label is right, and it changed only a
    // single time although the reply brought several new values.
    QCOMPARE(seen, QStringList{QStringLiteral("✈️🇲🇽12:34")});
    // Each tick changes it once more, from the fetch time.
    h.clock.advance(4);
    // The tick is fired by hand, once for four seconds. The label drops by four, from 754 to 750
    // seconds or 12:30, so the countdown follows the clock and not the number of ticks.
    h.tick.fire();
    QCOMPARE(seen.last(), QStringLiteral("✈️🇲🇽12:30"));
    QCOMPARE(seen.size(), 2);
}

namespace {} // namespace

void TestAppStateRefresh::serverTextIsRedacted() {
    const QString key = QStringLiteral("SECRETKEY42XYZ");
    AppStateHarness h(key);
    // The text holds the user's own key and a different one, both after "key=". The market reply
    // below has the own key without that prefix. Masking must therefore work both by the known
    // value and by the name of the query item.
    h.server.setReply(userPath,
                      LoopbackReply::json(R"({"error":{"code":2,"error":"Incorrect key: )"
                                          R"(/user/?selections=basic&key=SECRETKEY42XYZ and )"
                                          R"(also key=SOMEOTHERKEY99 sent"}})"));
    h.server.setReply(QStringLiteral("v2/market/206"),
                      LoopbackReply::json(R"({"error":{"code":2,"error":"Bad SECRETKEY42XYZ"}})"));
    QLoggingCategory::setFilterRules(QStringLiteral("com.quillmere.*=true"));
    // The capture sits in an optional so that it can be ended at a chosen point, before the
    // checks. The lines have to be copied out before reset(), which destroys the object.
    std::optional<LogCapture> log(std::in_place);
    AppState &state = h.makeState();
    QVERIFY(h.refresh());
    // Adding the item makes the state ask for its price at v2/market/206, where the second
    // prepared error is waiting. The answer comes later, hence the QTRY on the next line.
    h.parts->watchlist.addToWatchlist(206, QStringLiteral("Xanax"));
    QTRY_VERIFY(state.watchlistItems().first().error.has_value());
    const QList<LogCapture::Line> typedLog = log->lines();
    log.reset();
    QLoggingCategory::setFilterRules(QString());

    QCOMPARE(state.errorText(),
             QStringLiteral("API Error: Incorrect key: /user/?selections=basic&key=*** and also "
                            "key=*** sent"));
    QCOMPARE(*state.watchlistItems().first().error, QStringLiteral("Bad ***"));
    QVERIFY(!typedLog.isEmpty());
    // Proves that the raw reply really was logged. Otherwise the search for the keys would pass
    // simply because the line in question was missing.
    bool excerptLogged = false;
    for (const auto &[type, category, line] : typedLog) {
        QVERIFY2(!line.contains(key) && !line.contains(QLatin1String("SOMEOTHERKEY99")),
                 qPrintable(line));
        if (line.contains(QLatin1String("Raw API response"))) {
            excerptLogged = true;
            // The player's data stays out of the journal at the default level.
            QCOMPARE(int(type), int(QtDebugMsg));
        }
    }
    QVERIFY(excerptLogged);
}

// A hostile server echoes the key in the player's texts: it never reaches the state (and so
// no screen, status or log), and the debug excerpt masks it whole even where it is cut.
void TestAppStateRefresh::echoedKeyNeverReachesTheState() {
    const QString key = QStringLiteral("SECRETKEY42XYZ");
    AppStateHarness h(key);
    // The second echo starts five characters before the excerpt's cut at 500.
    const QString padding(433, QLatin1Char(' '));
    // The start of the body takes 25 characters, the padding 433, and the text from "status" up to
    // the echo another 37. That puts the echo at position 495, so "SECRE" falls before the cut at
    // 500 and the rest after it. Changing any of this text means adapting the padding.
    h.server.setReply(
        userPath, LoopbackReply::json((uR"({"name":"secretkey42xyz",)"_s + padding +
                                       uR"("status":{"description":"In hospital SECRET KEY42XYZ",)"
                                       uR"("details":"","state":"Hospital","until":0}})"_s)
                                          .toUtf8()));
    QLoggingCategory::setFilterRules(QStringLiteral("com.quillmere.*=true"));
    std::optional<LogCapture> log(std::in_place);
    AppState &state = h.makeState();
    QVERIFY(h.refresh());
    const QList<LogCapture::Line> typedLog = log->lines();
    log.reset();
    QLoggingCategory::setFilterRules(QString());
    QVERIFY(state.data().has_value());
    // This echo is in lower case and the one in the description has a space inside it. Both are
    // recognised as the key, and only the key is replaced: the words "In hospital" stay.
    QCOMPARE(state.data()->name, std::optional(QStringLiteral("***")));
    QCOMPARE(state.data()->status->description, std::optional(QStringLiteral("In hospital ***")));
    bool excerptLogged = false;
    for (const auto &[type, category, line] : typedLog) {
        // The whole key cannot appear in an excerpt that ends in the middle of it, so the check
        // also looks for its first five letters. They would be left over if the text were cut
        // before it was masked.
        QVERIFY2(!line.contains(QLatin1String("secretkey42"), Qt::CaseInsensitive) &&
                     !line.contains(QLatin1String("SECRE")),
                 qPrintable(line));
        excerptLogged = excerptLogged || line.contains(QLatin1String("Raw API response"));
    }
    QVERIFY(excerptLogged);
}

// The root contains an encoded space. The server looks up its replies by the decoded path "a
// b/user/", while the request line itself must still say "%20", neither decoded nor encoded a
// second time.
void TestAppStateRefresh::encodedApiRootIsKept() {
    AppStateHarness h;
    h.config.apiBase = h.server.url(QStringLiteral("a%20b/"));
    h.server.setReply(QStringLiteral("a b/user/"), LoopbackReply::json(energyReply(100)));
    AppState &state = h.makeState();
    QVERIFY(h.refresh());
    QVERIFY2(!state.errorMsg().has_value(), qPrintable(state.errorText()));
    QCOMPARE(state.data()->energy->current, 100);
    QVERIFY(h.server.lastRequest().target.startsWith("/a%20b/"));
}

void TestAppStateRefresh::tooManyRequestsSlowsDown() {
    AppStateHarness h;
    const LoopbackReply tooMany =
        LoopbackReply::json(R"({"error":{"code":5,"error":"Too many requests"}})");
    for (int i = 0; i < 3; ++i)
        h.server.enqueueReply(userPath, tooMany);
    h.server.setReply(userPath, LoopbackReply::json(energyReply(100)));
    AppState &state = h.makeState();
    // Sets the normal pace to 60 seconds, from which the waits follow: each refusal doubles the
    // last one, giving 120, 240 and 480 seconds.
    h.settings->setRefreshInterval(60);
    QSignalSpy finished(&state, &AppState::refreshFinished);
    state.startPolling();
    QVERIFY(finished.wait(5000));
    const auto nextPollIn = [&] { return h.clock.now().secsTo(h.parts->refresh.nextPollAt()); };
    // While slowed down only the timer asks again.
    const auto poll = [&] {
        // The refresh may end during pollTick() or later. wait() notices only signals that come
        // after it is called, so the count is looked at first. Clearing the spy keeps earlier
        // refreshes out of it.
        finished.clear();
        h.parts->refresh.pollTick();
        return finished.count() > 0 || finished.wait(5000);
    };
    QCOMPARE(state.errorText(), QStringLiteral("Too many requests: slowing down to 2 min"));
    QVERIFY(state.errorKind() == RefreshErrorKind::tooManyRequests);
    QCOMPARE(nextPollIn(), 120);

    const QStringList expected{QStringLiteral("Too many requests: slowing down to 4 min"),
                               QStringLiteral("Too many requests: slowing down to 8 min")};
    const QList<qint64> waits{240, 480};
    for (int i = 0; i < 2; ++i) {
        // The clock moves on by exactly the announced wait, so the poll takes place at the first
        // moment it is due.
        h.clock.advance(nextPollIn());
        QVERIFY(poll());
        QCOMPARE(state.errorText(), expected[i]);
        QCOMPARE(nextPollIn(), waits[i]);
    }
    // A refresh asked for meanwhile sends nothing and leaves the error as it is.
    const int sent = h.session.sentTo(QStringLiteral("/user/"));
    // The call completes normally although nothing is sent, so callers need no special case during
    // the slowdown.
    QVERIFY(h.refresh());
    QCOMPARE(h.session.sentTo(QStringLiteral("/user/")), sent);
    QCOMPARE(state.errorText(), expected[1]);
    // Never more than ten minutes apart.
    h.server.enqueueReply(userPath, tooMany);
    // The three refusals queued at the start are used up, one by startPolling() and two by the
    // loop. The new one is taken ahead of the standing good reply. Doubling 480 would give 960
    // seconds, which is limited to 600.
    h.clock.advance(nextPollIn());
    QVERIFY(poll());
    QCOMPARE(state.errorText(), QStringLiteral("Too many requests: slowing down to 10 min"));
    QCOMPARE(nextPollIn(), 600);

    // One good reply and the usual pace is back.
    h.clock.advance(nextPollIn());
    QVERIFY(poll());
    QVERIFY(!state.errorMsg().has_value());
    // The pace returns to the configured 60 seconds in a single step and does not halve its way
    // back.
    QCOMPARE(nextPollIn(), 60);
    QCOMPARE(h.parts->refresh.currentInterval(), std::chrono::milliseconds(60000));
    // Only the last refresh (user request and faction) lies within the last minute.
    QCOMPARE(state.apiRequestsLastMinute(), 2);
}

// The rows cover the three states in which a new interval can arrive: polling, not polling, and
// polling started again by hand before the change has been dealt with.
void TestAppStateRefresh::newIntervalRestartsPolling_data() {
    QTest::addColumn<bool>("polling");
    QTest::addColumn<bool>("restartedMeanwhile");
    QTest::newRow("while polling") << true << false;
    QTest::newRow("while not polling") << false << false;
    QTest::newRow("restarted before the next turn") << true << true;
}

void TestAppStateRefresh::newIntervalRestartsPolling() {
    QFETCH(bool, polling);
    QFETCH(bool, restartedMeanwhile);
    AppStateHarness h;
    h.server.setReply(userPath, LoopbackReply::json(energyReply(100)));
    AppState &state = h.makeState();
    QSignalSpy finished(&state, &AppState::refreshFinished);
    if (polling) {
        state.startPolling();
        QVERIFY(finished.wait(5000));
    }
    // This is 1 if polling has already fetched once and 0 otherwise. The later counts build on it,
    // so the same checks fit every row.
    const qsizetype before = h.server.requestsFor(userPath).size();

    // Later than five seconds after the last poll, which a restart could not repeat sooner.
    h.clock.advance(RefreshCycle::minimumRequestSpacing.count());
    h.settings->setRefreshInterval(60);
    if (restartedMeanwhile)
        state.startPolling();
    // Nothing before the next turn of the event loop, then exactly one fetch at the new period.
    QCOMPARE(h.server.requestsFor(userPath).size(), before);
    // Counts all refreshes since the state was made: two if one came from the earlier start,
    // otherwise one. A new interval thus starts polling even if it was not running.
    QVERIFY(QTest::qWaitFor([&] { return finished.count() == (polling ? 2 : 1); }, 5000));
    QVERIFY(state.isPolling());
    QCOMPARE(h.clock.now().secsTo(h.parts->refresh.nextPollAt()), 60);
    // A sentinel fetch shows no second restart was queued behind the first.
    QSignalSpy sent(&h.parts->refresh, &RefreshCycle::requestSent);
    QVERIFY(h.refresh());
    QCOMPARE(sent.count(), 1);
    // One request comes from the restart and one from the sentinel. A second restart would have
    // raised this count or the one of the spy.
    QCOMPARE(h.server.requestsFor(userPath).size(), before + 2);
}

void TestAppStateRefresh::marketTooManyRequestsSlowsEverything() {
    AppStateHarness h;
    h.server.setReply(userPath, LoopbackReply::json(energyReply(100)));
    h.server.setReply(QStringLiteral("v2/market/206"),
                      LoopbackReply::json(R"({"error":{"code":5,"error":"Too many requests"}})"));
    AppState &state = h.makeState();
    QSignalSpy finished(&state, &AppState::refreshFinished);
    // The first poll goes well, so the slowdown checked later can only come from the refused
    // market request. The interval is shared, and a refusal of either kind delays the user poll
    // too.
    state.startPolling();
    QVERIFY(finished.wait(5000));
    h.parts->watchlist.addToWatchlist(206, QStringLiteral("Xanax"));
    QTRY_VERIFY(state.watchlistItems().first().error.has_value());
    // User, faction and market requests all carry the key.
    QCOMPARE(state.apiRequestsLastMinute(), 3);
    QCOMPARE(h.parts->refresh.currentInterval(), std::chrono::milliseconds(60'000));
    QCOMPARE(h.clock.now().secsTo(h.parts->refresh.nextPollAt()), 60);
    // Asking by hand sends nothing until a timed poll has come through.
    h.clock.advance(30);
    // Thirty of the sixty seconds have passed, so the next timed poll is not yet due. The refresh
    // ends without sending, and the count stays at the one request made by startPolling().
    QVERIFY(h.refresh());
    QCOMPARE(h.session.sentTo(QStringLiteral("/user/")), 1);
}

void TestAppStateRefresh::loadingLastsAtLeastHalfASecond() {
    AppStateHarness h;
    h.server.setReply(userPath, LoopbackReply::json(energyReply(100)));
    // With hold set, the delay that ends loading does not run by itself. The test can read the
    // requested waits from waits() and let one pass with pass(), so no real time goes by.
    h.loadingDelays.hold = true;
    AppState &state = h.makeState();
    QSignalSpy loading(&state, &AppState::isLoadingChanged);
    QVERIFY(h.refresh());
    // The fake clock did not move, so the whole half second is still to wait.
    QCOMPARE(h.loadingDelays.waits(), QList<std::chrono::milliseconds>{500ms});
    // The refresh is already over while the flag is still set: the flag stays on for the rest of
    // the minimum time, independently of refreshFinished. The two signals counted below are on and
    // off.
    QVERIFY(state.isLoading());
    QVERIFY(h.loadingDelays.pass(500ms));
    QVERIFY(!state.isLoading());
    QCOMPARE(loading.count(), 2);
}

void TestAppStateRefresh::slowFetchResetsLoadingAtOnce() {
    AppStateHarness h;
    h.server.setReply(userPath, LoopbackReply::json(energyReply(100)).heldUntilReleased());
    h.loadingDelays.hold = true;
    AppState &state = h.makeState();
    // With the key already known, fetchData() starts straight away. Otherwise it would wait for
    // the keyring, and isLoading() could still be false just after the call.
    QTRY_VERIFY(h.apiKeys->isReady());
    QSignalSpy finished(&state, &AppState::refreshFinished);
    QSignalSpy held(&h.server, &LoopbackServer::requestHeld);
    state.fetchData();
    QVERIFY(state.isLoading());
    QVERIFY(held.wait(5000));
    // Two seconds pass on the clock before the reply comes.
    h.clock.advance(2);
    h.server.release(userPath);
    QVERIFY(finished.wait(3000));
    // Two seconds are more than the half second required, so nothing is left to wait. The rest is
    // 0 and not minus 1.5 seconds, and the reset still goes through the delay with a wait of 0 ms.
    QCOMPARE(h.loadingDelays.waits(), QList<std::chrono::milliseconds>{0ms});
    QVERIFY(h.loadingDelays.pass(0ms));
    QVERIFY(!state.isLoading());
}

void TestAppStateRefresh::firstFetchWaitsForKeyring() {
    AppStateHarness h;
    // Delays the answer of the keyring by 200 ms, so the refresh is asked for while the key is
    // still unknown.
    h.keyring.readDelay = 200ms;
    h.server.setReply(userPath, LoopbackReply::json(energyReply(100)));
    AppState &state = h.makeState();
    // What the error line said each time it changed, recorded as it changed.
    QStringList shown;
    // The final state would not reveal a message that appeared briefly and was then cleared by the
    // good reply. Recording the text at each change does.
    connect(&state, &AppState::errorMsgChanged, &state, [&] { shown.append(state.errorText()); });
    QVERIFY(h.refresh());
    QVERIFY(state.data().has_value());
    QVERIFY2(!shown.contains(QStringLiteral("API Key required")),
             qPrintable(shown.join(QStringLiteral(", "))));
    QVERIFY(!state.errorMsg().has_value());
}

void TestAppStateRefresh::keyNeverReachesTheLog() {
    AppStateHarness h(QStringLiteral("SECRETKEY42XYZ"));
    // The three replies lead the refresh through different logging paths: a success that also
    // fetches the faction, an HTTP error and an error object from the server.
    h.server.enqueueReply(userPath,
                          LoopbackReply::fixture(QStringLiteral("user-combined-okay.json")));
    h.server.enqueueReply(userPath, LoopbackReply::json("{}", 502));
    h.server.enqueueReply(userPath,
                          LoopbackReply::fixture(QStringLiteral("error-2-incorrect-key.json")));
    QLoggingCategory::setFilterRules(QStringLiteral("com.quillmere.*=true"));
    std::optional<LogCapture> log(std::in_place);
    AppState &state = h.makeState();
    QVERIFY(h.refresh());
    QVERIFY(h.refresh());
    QVERIFY(h.refresh());
    const QStringList capturedLog = log->texts();
    log.reset();
    QLoggingCategory::setFilterRules(QString());
    QVERIFY(state.errorMsg().has_value());
    // Makes sure there is enough to search, as the loop would find no key in an empty log either.
    QVERIFY(capturedLog.size() > 5);
    for (const QString &line : std::as_const(capturedLog))
        QVERIFY2(!line.contains(QLatin1String("SECRETKEY42XYZ")), qPrintable(line));
    // One line per refresh must name the address it fetches from. The request address carries the
    // key as a query item, so this is a line in which the key must have been masked or left out.
    QVERIFY(capturedLog.filter(QStringLiteral("Starting data fetch from: ")).size() == 3);
}

void TestAppStateRefresh::damagedDocumentsFallBackToDefaults() {
    AppStateHarness h;
    {
        // The store lives in a block of its own, so it is finished with the file before the state
        // opens the same path.
        SettingsStore seed(h.settingsPath());
        // The closing bracket of the list is missing. The next document is no JSON at all, and the
        // watchlist after it is valid JSON whose entry does not fit. The two plain settings stored
        // last are in order.
        seed.setDocument(keys::notificationRules, "[{\"id\":\"x\",\"barType\":\"energy\"}");
        seed.setDocument(keys::travelNotificationSettings, "{not json");
        seed.setDocument(keys::watchlist, "[{\"id\":\"206\"}]");
        seed.setRefreshInterval(60);
        seed.setPreferredBrowser(QStringLiteral("Firefox"));
    }
    AppState &state = h.makeState();
    // The same numbers as in constructionSendsNothing: a damaged list is replaced by the complete
    // built-in one, and no attempt is made to keep readable parts of it.
    QCOMPARE(state.notificationRules().size(), 5);
    QCOMPARE(state.notificationRules().first().id, QStringLiteral("energy_full"));
    QCOMPARE(state.travelNotificationSettings().size(), 4);
    QVERIFY(state.watchlistItems().isEmpty());
    // Rules and travel alerts are written back; the watchlist stays as stored until a change.
    SettingsStore reread(h.settingsPath());
    // The damaged text could not be decoded, so success here shows that the defaults were written
    // over it. The file is read through a new store, which sees what was really saved and not what
    // the state holds in memory.
    QVERIFY(decodeNotificationRuleList(*reread.document(keys::notificationRules)).has_value());
    QVERIFY(decodeTravelNotificationSettingList(*reread.document(keys::travelNotificationSettings))
                .has_value());
    QCOMPARE(*reread.document(keys::watchlist), QByteArray("[{\"id\":\"206\"}]"));
    // Damage in one document does not spread: the interval and the browser stored beside it keep
    // their values.
    QCOMPARE(reread.refreshInterval(), 60);
    QCOMPARE(reread.preferredBrowser(), QStringLiteral("Firefox"));
}

// Runs the tests with a QCoreApplication, which provides the event loop the network and the timers
// need, but no graphical interface. The moc file has to be included after it because the class
// with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestAppStateRefresh)
#include "tst_appstate_refresh.moc"
