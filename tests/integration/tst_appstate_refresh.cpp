// The refresh cycle end to end: the state object polls a loopback server through the real
// network stack, and every outcome must end in the right published fields.
#include "support/appstateharness.h"
#include "support/fixtures.h"

#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTest>

using namespace quillmere;
using namespace std::chrono_literals;

namespace {

const QString userPath = QStringLiteral("user/");
const QString factionPath = QStringLiteral("faction/");

QByteArray energyReply(int current, int maximum = 150) {
    return QStringLiteral(R"({"name":"Tester","player_id":42,
        "energy":{"current":%1,"maximum":%2},"nerve":{"current":1,"maximum":50},
        "happy":{"current":1,"maximum":5000},"life":{"current":100,"maximum":100}})")
        .arg(current)
        .arg(maximum)
        .toUtf8();
}

} // namespace

class TestAppStateRefresh : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void constructionSendsNothing();
    void emptyKeyAborts();
    void invalidAddressAborts();
    void goodReplyIsApplied();
    void requestCarriesSelectionsAndEncodedKey();
    void failuresKeepLastGoodData_data();
    void failuresKeepLastGoodData();
    void unreadableBodiesMoveLastUpdated_data();
    void unreadableBodiesMoveLastUpdated();
    void invalidKeyClearsData_data();
    void invalidKeyClearsData();
    void apiErrorSkipsFaction();
    void factionWithServerErrorStatusIsApplied();
    void factionErrorKeepsPreviousFaction();
    void overtakenReplyIsDropped_data();
    void overtakenReplyIsDropped();
    void lateKeyringAnswerFetchesAtOnce();
    void savedKeyFetchesOnce();
    void loadingLastsAtLeastHalfASecond();
    void slowFetchResetsLoadingAtOnce();
    void firstFetchWaitsForKeyring();
    void keyNeverReachesTheLog();
    void damagedDocumentsFallBackToDefaults();
};

void TestAppStateRefresh::constructionSendsNothing() {
    AppStateHarness h;
    AppState &state = h.makeState();
    QTest::qWait(50);
    QVERIFY(h.server.requests().isEmpty());
    QCOMPARE(state.lastFetchTime(), h.clock.now());
    QCOMPARE(state.travelSecondsRemaining(), 0);
    QVERIFY(!state.isLoading());
    QCOMPARE(state.notificationRules().size(), 5);
    QCOMPARE(state.travelNotificationSettings().size(), 4);
    // The built-in lists are also stored at once.
    QVERIFY(h.settings->document(keys::notificationRules).has_value());
    QVERIFY(h.settings->document(keys::travelNotificationSettings).has_value());
}

void TestAppStateRefresh::emptyKeyAborts() {
    AppStateHarness h(QString{});
    AppState &state = h.makeState();
    QSignalSpy loading(&state, &AppState::isLoadingChanged);
    QVERIFY(h.refresh());
    QCOMPARE(state.errorText(), QStringLiteral("API Key required"));
    QVERIFY(loading.isEmpty());
    QVERIFY(h.server.requests().isEmpty());
}

void TestAppStateRefresh::invalidAddressAborts() {
    AppStateHarness h;
    h.config.apiBase = QUrl(QStringLiteral("http://exa mple.invalid/"));
    AppState &state = h.makeState();
    QSignalSpy loading(&state, &AppState::isLoadingChanged);
    QVERIFY(h.refresh());
    QCOMPARE(state.errorText(), QStringLiteral("Invalid URL"));
    QVERIFY(loading.isEmpty());
    QVERIFY(h.server.requests().isEmpty());
}

void TestAppStateRefresh::goodReplyIsApplied() {
    AppStateHarness h;
    h.server.setReply(userPath, LoopbackReply::fixture(QStringLiteral("user-combined-okay.json")));
    AppState &state = h.makeState();
    h.clock.advance(10);
    QVERIFY(h.refresh());
    QVERIFY(!state.errorMsg().has_value());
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
    QCOMPARE(h.server.requestsFor(factionPath).size(), 1);
}

void TestAppStateRefresh::requestCarriesSelectionsAndEncodedKey() {
    AppStateHarness h;
    h.server.setReply(userPath, LoopbackReply::fixture(QStringLiteral("user-combined-okay.json")));
    h.makeState();
    QVERIFY(h.refresh());
    const auto requests = h.server.requestsFor(userPath);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().method, QByteArray("GET"));
    QCOMPARE(requests.first().queryItem(QStringLiteral("selections")),
             QStringLiteral("basic,bars,cooldowns,travel,profile,events,messages,money,battlestats,"
                            "attacks,properties"));
    // '&' and '#' in a pasted key must not split the query.
    QCOMPARE(requests.first().queryItem(QStringLiteral("key")), AppStateHarness::testKey());
    QCOMPARE(h.server.requestsFor(factionPath).first().queryItem(QStringLiteral("key")),
             AppStateHarness::testKey());
}

void TestAppStateRefresh::failuresKeepLastGoodData_data() {
    QTest::addColumn<int>("behaviour");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("errorPrefix");
    using B = LoopbackReply::Behaviour;
    QTest::newRow("502") << int(B::Answer) << 502 << QStringLiteral("HTTP Error: 502");
    QTest::newRow("500") << int(B::Answer) << 500 << QStringLiteral("HTTP Error: 500");
    QTest::newRow("never answers")
        << int(B::NeverAnswer) << 200 << QStringLiteral("Network error: ");
    QTest::newRow("closed without reply")
        << int(B::CloseImmediately) << 200 << QStringLiteral("Network error: ");
    QTest::newRow("cut off mid-body")
        << int(B::CutBody) << 200 << QStringLiteral("Network error: ");
}

void TestAppStateRefresh::failuresKeepLastGoodData() {
    QFETCH(int, behaviour);
    QFETCH(int, status);
    QFETCH(QString, errorPrefix);
    AppStateHarness h;
    h.server.enqueueReply(userPath, LoopbackReply::json(energyReply(100)));
    LoopbackReply failing = LoopbackReply::json(energyReply(10), status);
    failing.behaviour = static_cast<LoopbackReply::Behaviour>(behaviour);
    h.server.setReply(userPath, failing);
    AppState &state = h.makeState();
    state.setRequestTimeout(300ms);
    QVERIFY(h.refresh());
    QVERIFY(state.data().has_value());
    const QDateTime applied = state.lastUpdated();

    h.clock.advance(30);
    QVERIFY(h.refresh());
    QVERIFY2(state.errorText().startsWith(errorPrefix), qPrintable(state.errorText()));
    if (errorPrefix.endsWith(QLatin1String(": ")))
        QVERIFY(state.errorText().size() > errorPrefix.size());
    QCOMPARE(state.data()->energy->current, 100);
    QCOMPARE(state.lastUpdated(), applied);
    // Failed user fetches do not go on to the faction.
    QCOMPARE(h.server.requestsFor(factionPath).size(), 1);
}

void TestAppStateRefresh::unreadableBodiesMoveLastUpdated_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("error");
    const QString parse = QStringLiteral("Failed to parse response");
    const QString decode = QStringLiteral("Failed to decode user data");
    QTest::newRow("not json") << QByteArray("<html>busy</html>") << parse;
    QTest::newRow("json list") << QByteArray("[1,2,3]") << parse;
    QTest::newRow("json number") << QByteArray("42") << parse;
    QTest::newRow("empty") << QByteArray() << parse;
    QTest::newRow("invalid utf-8") << QByteArray("{\"name\":\"\xff\xfe\"}") << parse;
    QTest::newRow("10 MB of filler") << LoopbackReply::hugeBodyPattern(10 * 1024 * 1024) << parse;
    QTest::newRow("travel is text") << QByteArray(R"({"travel":"Mexico"})") << decode;
    QTest::newRow("energy current is text")
        << QByteArray(R"({"energy":{"current":"50","maximum":150}})") << decode;
    QTest::newRow("cooldowns lacks booster")
        << QByteArray(R"({"cooldowns":{"drug":0,"medical":0}})") << decode;
    QTest::newRow("events non-empty list") << QByteArray(R"({"events":[1]})") << decode;
    QTest::newRow("status until fraction")
        << QByteArray(R"({"status":{"state":"Okay","until":1.5}})") << decode;
}

void TestAppStateRefresh::unreadableBodiesMoveLastUpdated() {
    QFETCH(QByteArray, body);
    QFETCH(QString, error);
    AppStateHarness h;
    h.server.enqueueReply(userPath, LoopbackReply::json(energyReply(100)));
    h.server.setReply(userPath, LoopbackReply::json(body));
    AppState &state = h.makeState();
    QVERIFY(h.refresh());
    const auto moneyBefore = state.moneyData();
    h.clock.advance(30);
    QVERIFY(h.refresh(10000));
    QCOMPARE(state.errorText(), error);
    QCOMPARE(state.lastUpdated(), h.clock.now());
    QCOMPARE(state.data()->energy->current, 100);
    QCOMPARE(state.moneyData(), moneyBefore);
    // The faction is still fetched after an unreadable user reply.
    QCOMPARE(h.server.requestsFor(factionPath).size(), 2);
}

void TestAppStateRefresh::invalidKeyClearsData_data() {
    QTest::addColumn<int>("status");
    QTest::newRow("403") << 403;
    QTest::newRow("404") << 404;
}

void TestAppStateRefresh::invalidKeyClearsData() {
    QFETCH(int, status);
    AppStateHarness h;
    h.server.enqueueReply(userPath, LoopbackReply::json(energyReply(100)));
    h.server.enqueueReply(userPath, LoopbackReply::json("{}", status));
    h.server.enqueueReply(userPath, LoopbackReply::json(energyReply(120)));
    AppState &state = h.makeState();
    QVERIFY(h.refresh());
    QVERIFY(h.refresh());
    QCOMPARE(state.errorText(), QStringLiteral("Invalid API Key"));
    QVERIFY(!state.data().has_value());
    QVERIFY(h.refresh());
    QVERIFY(!state.errorMsg().has_value());
    QCOMPARE(state.data()->energy->current, 120);
}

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

void TestAppStateRefresh::factionWithServerErrorStatusIsApplied() {
    AppStateHarness h;
    h.server.setReply(userPath, LoopbackReply::json(energyReply(100)));
    h.server.setReply(factionPath, LoopbackReply::json(
                                       R"({"ID":77,"name":"Night Owls","respect":5,
                                           "chain":{"current":12,"max":25,"timeout":180,"cooldown":0}})",
                                       500));
    AppState &state = h.makeState();
    QVERIFY(h.refresh());
    QVERIFY(state.factionData().has_value());
    QCOMPARE(state.factionData()->factionId, 77);
    QCOMPARE(state.factionData()->chain.timeout, 180);
    QVERIFY(!state.errorMsg().has_value());
}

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
    // The first request is answered late; the second, sent later, comes first.
    h.server.enqueueReply(userPath, LoopbackReply::json(lateBody, lateStatus).after(400ms));
    h.server.enqueueReply(userPath, LoopbackReply::json(energyReply(150)));
    AppState &state = h.makeState();
    QSignalSpy finished(&state, &AppState::refreshFinished);
    state.fetchData();
    QTRY_COMPARE(h.server.requestsFor(userPath).size(), 1);
    state.fetchData();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 5000);
    QVERIFY(state.data().has_value());
    QCOMPARE(state.data()->energy->current, 150);
    QVERIFY2(!state.errorMsg().has_value(), qPrintable(state.errorText()));
}

void TestAppStateRefresh::lateKeyringAnswerFetchesAtOnce() {
    AppStateHarness h;
    // The keyring answers only after the key store gave up waiting for it.
    h.keyring.readDelay = 300ms;
    h.keyringTimeout = 50ms;
    h.server.setReply(userPath, LoopbackReply::json(energyReply(100)));
    AppState &state = h.makeState();
    QSignalSpy finished(&state, &AppState::refreshFinished);
    state.fetchData();
    QTRY_COMPARE(state.errorText(), QStringLiteral("API Key required"));
    QVERIFY(h.server.requests().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(state.data().has_value(), 3000);
    QVERIFY(!state.errorMsg().has_value());
    QCOMPARE(h.server.requestsFor(userPath).first().queryItem(QStringLiteral("key")),
             AppStateHarness::testKey());
}

void TestAppStateRefresh::savedKeyFetchesOnce() {
    AppStateHarness h(QString{});
    h.server.setReply(userPath, LoopbackReply::json(energyReply(100)));
    AppState &state = h.makeState();
    QVERIFY(h.refresh());
    QCOMPARE(state.errorText(), QStringLiteral("API Key required"));
    // What the settings screen does on "Save & Connect".
    QSignalSpy finished(&state, &AppState::refreshFinished);
    state.connectWithKey(QStringLiteral("TESTKEYSAVED0001"));
    QVERIFY(finished.wait(5000));
    QTest::qWait(100);
    QCOMPARE(h.server.requestsFor(userPath).size(), 1);
    QVERIFY(state.data().has_value());
}

void TestAppStateRefresh::loadingLastsAtLeastHalfASecond() {
    AppStateHarness h;
    h.server.setReply(userPath, LoopbackReply::json(energyReply(100)));
    AppState &state = h.makeState();
    QSignalSpy loading(&state, &AppState::isLoadingChanged);
    QVERIFY(h.refresh());
    // The fake clock did not move, so the whole half second is still to wait.
    QVERIFY(state.isLoading());
    QTRY_VERIFY_WITH_TIMEOUT(!state.isLoading(), 2000);
    QCOMPARE(loading.count(), 2);
}

void TestAppStateRefresh::slowFetchResetsLoadingAtOnce() {
    AppStateHarness h;
    h.server.setReply(userPath, LoopbackReply::json(energyReply(100)).after(50ms));
    AppState &state = h.makeState();
    QTRY_VERIFY(h.apiKeys->isReady());
    QSignalSpy finished(&state, &AppState::refreshFinished);
    state.fetchData();
    QVERIFY(state.isLoading());
    h.clock.advance(2);
    QVERIFY(finished.wait(3000));
    QTRY_VERIFY_WITH_TIMEOUT(!state.isLoading(), 100);
}

void TestAppStateRefresh::firstFetchWaitsForKeyring() {
    AppStateHarness h;
    h.keyring.readDelay = 200ms;
    h.server.setReply(userPath, LoopbackReply::json(energyReply(100)));
    AppState &state = h.makeState();
    QSignalSpy errors(&state, &AppState::errorMsgChanged);
    QVERIFY(h.refresh());
    QVERIFY(state.data().has_value());
    for (int i = 0; i < errors.count(); ++i)
        QVERIFY(state.errorText() != QStringLiteral("API Key required"));
    QVERIFY(!state.errorMsg().has_value());
}

namespace {
QStringList capturedLog;
void captureMessage(QtMsgType, const QMessageLogContext &, const QString &message) {
    capturedLog.append(message);
}
} // namespace

void TestAppStateRefresh::keyNeverReachesTheLog() {
    AppStateHarness h(QStringLiteral("SECRETKEY42XYZ"));
    h.server.enqueueReply(userPath,
                          LoopbackReply::fixture(QStringLiteral("user-combined-okay.json")));
    h.server.enqueueReply(userPath, LoopbackReply::json("{}", 502));
    h.server.enqueueReply(userPath,
                          LoopbackReply::fixture(QStringLiteral("error-2-incorrect-key.json")));
    QLoggingCategory::setFilterRules(QStringLiteral("com.quillmere.*=true"));
    capturedLog.clear();
    const auto previous = qInstallMessageHandler(captureMessage);
    AppState &state = h.makeState();
    QVERIFY(h.refresh());
    QVERIFY(h.refresh());
    QVERIFY(h.refresh());
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    QVERIFY(state.errorMsg().has_value());
    QVERIFY(capturedLog.size() > 5);
    for (const QString &line : std::as_const(capturedLog))
        QVERIFY2(!line.contains(QLatin1String("SECRETKEY42XYZ")), qPrintable(line));
    QVERIFY(capturedLog.filter(QStringLiteral("Starting data fetch from: ")).size() == 3);
}

void TestAppStateRefresh::damagedDocumentsFallBackToDefaults() {
    AppStateHarness h;
    {
        SettingsStore seed(h.settingsPath());
        seed.setDocument(keys::notificationRules, "[{\"id\":\"x\",\"barType\":\"energy\"}");
        seed.setDocument(keys::travelNotificationSettings, "{not json");
        seed.setDocument(keys::watchlist, "[{\"id\":\"206\"}]");
        seed.setRefreshInterval(60);
        seed.setPreferredBrowser(QStringLiteral("Firefox"));
    }
    AppState &state = h.makeState();
    QCOMPARE(state.notificationRules().size(), 5);
    QCOMPARE(state.notificationRules().first().id, QStringLiteral("energy_full"));
    QCOMPARE(state.travelNotificationSettings().size(), 4);
    QVERIFY(state.watchlistItems().isEmpty());
    // Rules and travel alerts are written back; the watchlist stays as stored until a change.
    SettingsStore reread(h.settingsPath());
    QVERIFY(decodeNotificationRuleList(*reread.document(keys::notificationRules)).has_value());
    QVERIFY(decodeTravelNotificationSettingList(*reread.document(keys::travelNotificationSettings))
                .has_value());
    QCOMPARE(*reread.document(keys::watchlist), QByteArray("[{\"id\":\"206\"}]"));
    QCOMPARE(reread.refreshInterval(), 60);
    QCOMPARE(reread.preferredBrowser(), QStringLiteral("Firefox"));
}

QTEST_GUILESS_MAIN(TestAppStateRefresh)
#include "tst_appstate_refresh.moc"
