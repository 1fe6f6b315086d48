// The state object's features beyond the bare refresh: travel countdown and landing alerts,
// watchlist prices, the feedback question and the release check, over a loopback server.
#include "core/state/feedbackprompt.h"
#include "core/state/shortcutsmanager.h"
#include "core/state/updatemanager.h"
#include "core/state/watchlist.h"
#include "support/appstateharness.h"
#include "support/fixtures.h"
#include "support/userreply.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

using namespace quillmere;
using namespace std::chrono_literals;

namespace {

// Reply paths are given without a leading slash, while recorded requests carry one, as in
// "/v2/market/1".
const QString userPath = QStringLiteral("user/");

// `landing` is in epoch seconds and `timeLeft` in seconds; the caller keeps them in step.
// Departure is put 1560 seconds, or 26 minutes, before landing, so a flight with 300 seconds left
// began 1260 seconds ago. A timeLeft of 0 describes a flight that has landed.
QByteArray travelReply(const QString &destination, qint64 landing, qint64 timeLeft) {
    return QStringLiteral(R"({"name":"Flyer","player_id":7,
        "travel":{"destination":"%1","timestamp":%2,"departed":%3,"time_left":%4}})")
        .arg(destination)
        .arg(landing)
        .arg(landing - 1560)
        .arg(timeLeft)
        .toUtf8();
}

// Two listings, the second 50 dearer: 900 gives two pieces at 900 and one at 950, so the lowest
// price, its quantity and the runner-up can be told apart.
QByteArray marketReply(int lowest) {
    return QStringLiteral(R"({"itemmarket":{"listings":[{"price":%1,"amount":2},
                              {"price":%2,"amount":1}]},"bazaar":[]})")
        .arg(lowest)
        .arg(lowest + 50)
        .toUtf8();
}

} // namespace

// A slot whose name ends in _data supplies the rows for the test of the same name and isn't run as
// a test itself. Most tests build their own harness, so no stored settings or replies pass from
// one to the next.
class TestAppStateFeatures : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void flightStartsCountdownAndSchedulesAlerts();
    void landingStopsCountdownAndWithdrawsAlerts();
    void invalidKeyInFlightStopsCountdown();
    void enablingAnAlertInFlightReschedules();
    void unknownAlertSettingIsIgnored();
    void disabledHandAddedAlertIsWithdrawn();
    void watchlistAddFetchesPrice();
    void watchlistAddOfKnownIdDoesNothing();
    void watchlistFetchesOneAtATime();
    void watchlistRemovalDuringRequestDropsResult();
    void watchlistFailuresShowInTheItem_data();
    void watchlistFailuresShowInTheItem();
    void feedbackQuestionAfterAnHour();
    void feedbackAnswersAreRecorded();
    void releaseCheckAtMostEverySixHours();
    void releaseCheck_data();
    void releaseCheck();
    void quickLinksDefaultsAreStored();
    void bankInvestmentReadyIsScheduledAtMaturity();
    void leadWarningsFollowTheirSettingAndEachReply();
    void refillRemindersFollowTheReplyAndTheirSwitches();
    void chainBonusSoonFollowsItsSwitch_data();
    void chainBonusSoonFollowsItsSwitch();
};

void TestAppStateFeatures::flightStartsCountdownAndSchedulesAlerts() {
    AppStateHarness h;
    // Taken from the harness clock, not the system's, because the alert times below are compared
    // to the second.
    const qint64 now = h.clock.now().toSecsSinceEpoch();
    h.server.setReply(userPath,
                      LoopbackReply::json(travelReply(QStringLiteral("Mexico"), now + 300, 300)));
    AppState &state = h.makeState();
    QVERIFY(h.refresh());
    QCOMPARE(state.travelSecondsRemaining(), 300);
    // First reply seen in flight: the built-in 60-second alert is pending.
    QCOMPARE(h.notifier.pending.size(), 1);
    const auto &alert = h.notifier.pending.first();
    QCOMPARE(alert.identifier, QStringLiteral("travel_1min_alert"));
    QCOMPARE(alert.title, QStringLiteral("Landing Soon!"));
    QCOMPARE(alert.body, QStringLiteral("You will arrive in Mexico in 1 minute"));
    // Landing is 300 seconds away and the alert leads by 60, which gives now + 240.
    QCOMPARE(alert.at.toSecsSinceEpoch(), now + 240);
    QVERIFY(alert.type == NotificationType::travelApproaching);

    // The countdown rides the shared tick while flying, from the fetch time.
    QVERIFY(h.tick.isRunning());
    // Moving the clock doesn't fire the tick; the test does both by hand.
    h.clock.advance(10);
    h.tick.fire();
    // One tick after ten seconds takes off ten, not one: the remaining time is worked out from the
    // clock, so late or missed ticks don't make the countdown drift.
    QCOMPARE(state.travelSecondsRemaining(), 290);
    h.clock.advance(1);
    h.tick.fire();
    QCOMPARE(state.travelSecondsRemaining(), 289);
}

void TestAppStateFeatures::landingStopsCountdownAndWithdrawsAlerts() {
    AppStateHarness h;
    const qint64 now = h.clock.now().toSecsSinceEpoch();
    // Queued replies are served in order, so the first refresh sees the flight and the second the
    // landing.
    h.server.enqueueReply(
        userPath, LoopbackReply::json(travelReply(QStringLiteral("Mexico"), now + 300, 300)));
    // Destination and landing time stay the same; time_left at 0 is what sets this reply apart
    // from the first.
    h.server.enqueueReply(userPath,
                          LoopbackReply::json(travelReply(QStringLiteral("Mexico"), now + 300, 0)));
    AppState &state = h.makeState();
    QVERIFY(h.refresh());
    QVERIFY(state.travelSecondsRemaining() > 0);
    // Moves the clock to the exact landing second, so that it agrees with the second reply.
    h.clock.advance(300);
    QVERIFY(h.refresh());
    QCOMPARE(state.travelSecondsRemaining(), 0);
    // The landing notice goes out at once through `sent`, unlike the approach alerts, which wait
    // in `pending` for their time.
    QCOMPARE(h.notifier.sent.size(), 1);
    QCOMPARE(h.notifier.sent.first().title, QStringLiteral("Landed!"));
    QCOMPARE(h.notifier.sent.first().body, QStringLiteral("You have arrived in Mexico"));
    QVERIFY(h.notifier.pending.isEmpty());
    // Landed: the tick is let go, and a tick that still comes changes nothing.
    QVERIFY(!h.tick.isRunning());
    // Connected after the landing, so that the change to 0 isn't counted and a single stray
    // emission fails the test.
    QSignalSpy ticks(&state, &AppState::travelSecondsRemainingChanged);
    h.clock.advance(1);
    h.tick.fire();
    QCOMPARE(state.travelSecondsRemaining(), 0);
    QVERIFY(ticks.isEmpty());
}

void TestAppStateFeatures::invalidKeyInFlightStopsCountdown() {
    AppStateHarness h;
    const qint64 now = h.clock.now().toSecsSinceEpoch();
    h.server.enqueueReply(
        userPath, LoopbackReply::json(travelReply(QStringLiteral("Mexico"), now + 300, 300)));
    // A 403 stands for a rejected key. The state then drops its data, and the countdown has to go
    // with it.
    h.server.enqueueReply(userPath, LoopbackReply::json("{}", 403));
    AppState &state = h.makeState();
    QVERIFY(h.refresh());
    QCOMPARE(state.travelSecondsRemaining(), 300);
    // The clock hasn't moved, so 300 seconds would still remain; the drop to 0 below comes from
    // the lost data, not from the time running out.
    QVERIFY(h.refresh());
    QVERIFY(!state.data().has_value());
    QCOMPARE(state.travelSecondsRemaining(), 0);
    QVERIFY(!h.tick.isRunning());
}

void TestAppStateFeatures::enablingAnAlertInFlightReschedules() {
    AppStateHarness h;
    const qint64 now = h.clock.now().toSecsSinceEpoch();
    h.server.setReply(userPath,
                      LoopbackReply::json(travelReply(QStringLiteral("Japan"), now + 600, 600)));
    AppState &state = h.makeState();
    QVERIFY(h.refresh());
    // This is a copy. Changing it has no effect until it is passed back, and the state object
    // finds the entry to replace by its id.
    TravelNotificationSetting twoMinutes = state.travelNotificationSettings().first();
    QCOMPARE(twoMinutes.id, QStringLiteral("travel_2min"));
    twoMinutes.enabled = true;
    state.updateTravelNotificationSetting(twoMinutes);
    // The new alert joins the one-minute alert without another refresh, so the schedule is rebuilt
    // from the travel data already held. With 600 seconds to go they fall due at 480 and 540.
    QCOMPARE(h.notifier.pending.size(), 2);
    QCOMPARE(h.notifier.pending.first().body,
             QStringLiteral("You will arrive in Japan in 2 minutes"));
    QVERIFY(state.travelNotificationSettings().first().enabled);
    // Stored at once.
    SettingsStore reread(h.settingsPath());
    // A second store opened on the same file sees the change, so it has reached the disk and isn't
    // just held in memory.
    const auto stored =
        decodeTravelNotificationSettingList(*reread.document(keys::travelNotificationSettings));
    QVERIFY(stored && stored->first().enabled);
}

void TestAppStateFeatures::unknownAlertSettingIsIgnored() {
    AppStateHarness h;
    AppState &state = h.makeState();
    // Both snapshots are taken after the state object exists, so that any defaults it writes on
    // creation don't count as a change.
    const auto before = state.travelNotificationSettings();
    const auto storedBefore = h.settings->document(keys::travelNotificationSettings);
    // Well formed and enabled, but its id isn't in the list. An update may change an entry and
    // must not add one.
    TravelNotificationSetting stranger{QStringLiteral("travel_5min"), 300, true};
    state.updateTravelNotificationSetting(stranger);
    QCOMPARE(state.travelNotificationSettings(), before);
    QCOMPARE(h.settings->document(keys::travelNotificationSettings), storedBefore);
    // No cancellation means that the update stopped before any rescheduling, which begins by
    // withdrawing the old alerts.
    QCOMPARE(h.notifier.cancellations, 0);
}

void TestAppStateFeatures::disabledHandAddedAlertIsWithdrawn() {
    AppStateHarness h;
    {
        // Written in a scope of its own, so that this store is closed before makeState opens the
        // same file.
        SettingsStore seed(h.settingsPath());
        // The five-minute entry isn't among the built-in settings; it stands for one written into
        // the file by hand, which has to work like the others.
        seed.setDocument(keys::travelNotificationSettings,
                         R"([{"id":"travel_5min","secondsBefore":300,"enabled":true},
                             {"id":"travel_1min","secondsBefore":60,"enabled":true}])");
    }
    const qint64 now = h.clock.now().toSecsSinceEpoch();
    h.server.setReply(userPath,
                      LoopbackReply::json(travelReply(QStringLiteral("China"), now + 900, 900)));
    AppState &state = h.makeState();
    QVERIFY(h.refresh());
    // With 900 seconds to go, the alerts are due 600 and 840 seconds from now, in the order of the
    // settings.
    QCOMPARE(h.notifier.pending.size(), 2);
    QCOMPARE(h.notifier.pending.first().identifier, QStringLiteral("travel_5min_alert"));

    TravelNotificationSetting fiveMinutes = state.travelNotificationSettings().first();
    fiveMinutes.enabled = false;
    // The ids to withdraw must come from the whole list. Taken from the enabled entries alone,
    // they would miss the one just switched off, and its alert would still go off.
    state.updateTravelNotificationSetting(fiveMinutes);
    QCOMPARE(h.notifier.pending.size(), 1);
    QCOMPARE(h.notifier.pending.first().identifier, QStringLiteral("travel_1min_alert"));
    // Every id the settings can schedule is withdrawn, the switched-off one included.
    QCOMPARE(h.notifier.cancelledIdentifiers, (QStringList{QStringLiteral("travel_5min_alert"),
                                                           QStringLiteral("travel_1min_alert")}));
}

void TestAppStateFeatures::watchlistAddFetchesPrice() {
    AppStateHarness h;
    h.server.setReply(QStringLiteral("v2/market/206"), LoopbackReply::json(marketReply(900)));
    AppState &state = h.makeState();
    // The key is loaded asynchronously, and an item added before it is there fetches no price.
    QTRY_VERIFY(h.apiKeys->isReady());
    h.parts->watchlist.addToWatchlist(206, QStringLiteral("Xanax"));
    QCOMPARE(state.watchlistItems().size(), 1);
    // Checked before the event loop runs again, so the answer can't have arrived yet.
    QVERIFY(state.watchlistItems().first().isLoading());
    QTRY_COMPARE(state.watchlistItems().first().lowestPrice, 900);
    const WatchlistItem item = state.watchlistItems().first();
    QCOMPARE(item.lowestPriceQuantity, 2);
    QCOMPARE(item.secondLowestPrice, 950);
    // The clock hasn't moved since the start, so the stamp can be compared exactly.
    QCOMPARE(item.lastUpdated, h.clock.now());
    QVERIFY(!item.error.has_value());
    const auto request = h.server.requestsFor(QStringLiteral("v2/market/206")).first();
    // Both markets are asked for in a single request.
    QCOMPARE(request.queryItem(QStringLiteral("selections")), QStringLiteral("itemmarket,bazaar"));
    // Saved at once: a new state object reads the same list.
    AppState &again = h.makeState();
    QCOMPARE(again.watchlistItems().size(), 1);
    QCOMPARE(again.watchlistItems().first().lowestPrice, 900);
}

void TestAppStateFeatures::watchlistAddOfKnownIdDoesNothing() {
    AppStateHarness h;
    h.server.setReply(QStringLiteral("v2/market/206"), LoopbackReply::json(marketReply(900)));
    AppState &state = h.makeState();
    QTRY_VERIFY(h.apiKeys->isReady());
    h.parts->watchlist.addToWatchlist(206, QStringLiteral("Xanax"));
    // The session records a request when it is sent, so there's no need to wait for the server.
    QCOMPARE(h.session.sent.size(), 1);
    // The id decides, not the name: the first name stays, and no second request goes out.
    h.parts->watchlist.addToWatchlist(206, QStringLiteral("Other name"));
    QCOMPARE(state.watchlistItems().size(), 1);
    QCOMPARE(state.watchlistItems().first().name, QStringLiteral("Xanax"));
    QCOMPARE(h.session.sent.size(), 1);
}

void TestAppStateFeatures::watchlistFetchesOneAtATime() {
    AppStateHarness h;
    // This first state object serves to bring up the settings store and the key. The list seeded
    // below is read when `fresh` is built.
    AppState &state = h.makeState();
    QTRY_VERIFY(h.apiKeys->isReady());
    // Items added without a key in place would fetch nothing, so seed through the store.
    h.settings->setDocument(keys::watchlist,
                            R"([{"id":1,"name":"A"},{"id":2,"name":"B"},{"id":3,"name":"C"}])");
    AppState &fresh = h.makeState();
    QTRY_VERIFY(h.apiKeys->isReady());
    Q_UNUSED(state)
    for (int id = 1; id <= 3; ++id) {
        // Held replies stay at the server until release(), which lets the test look at the state
        // between one request and the next.
        h.server.setReply(QStringLiteral("v2/market/%1").arg(id),
                          LoopbackReply::json(marketReply(100 * id)).heldUntilReleased());
    }
    // Connected before the refresh starts, since the signal may come while the loop below is still
    // waiting for the last price.
    QSignalSpy done(&h.parts->watchlist, &Watchlist::refreshFinished);
    h.parts->watchlist.refreshWatchlistPrices();
    for (int id = 1; id <= 3; ++id) {
        // Each request waits for the answer to the one before.
        QTRY_COMPARE(h.server.heldCount(), 1);
        // While the answer for item 2 is held, two requests have been sent and not three. Fetching
        // the items in parallel would show 3 in the first round.
        QCOMPARE(h.session.sent.size(), id);
        QVERIFY(h.server.release());
        QTRY_COMPARE(fresh.watchlistItems()[id - 1].lowestPrice, 100 * id);
    }
    // The signal may already have come during the last wait above, and QSignalSpy::wait reports
    // just new emissions. Without the count check, that case would time out.
    QVERIFY(done.count() == 1 || done.wait(3000));
    const auto requests = h.server.requests();
    // One request for each item, in list order; a repeated fetch would show here.
    QCOMPARE(requests.size(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(requests[i].path, QStringLiteral("/v2/market/%1").arg(i + 1));
    QCOMPARE(fresh.watchlistItems()[2].lowestPrice, 300);
}

void TestAppStateFeatures::watchlistRemovalDuringRequestDropsResult() {
    AppStateHarness h;
    // The harness has no open store before makeState, so one is opened to write the list and
    // closed again. The state object then reads the file from disk.
    h.settings = std::make_unique<SettingsStore>(h.settingsPath());
    h.settings->setDocument(keys::watchlist, R"([{"id":206,"name":"Xanax"}])");
    h.settings.reset();
    h.server.setReply(QStringLiteral("v2/market/206"),
                      LoopbackReply::json(marketReply(900)).heldUntilReleased());
    AppState &state = h.makeState();
    QTRY_VERIFY(h.apiKeys->isReady());
    QCOMPARE(state.watchlistItems().size(), 1);
    // requestHeld tells that the request has reached the server and is waiting there. Removing the
    // item earlier could test a request that was never sent.
    QSignalSpy held(&h.server, &LoopbackServer::requestHeld);
    QSignalSpy done(&h.parts->watchlist, &Watchlist::refreshFinished);
    h.parts->watchlist.refreshWatchlistPrices();
    QVERIFY(held.wait(5000));
    h.parts->watchlist.removeFromWatchlist(206);
    // Created after the removal, so that whatever it counts comes from the late answer alone.
    QSignalSpy changed(&state, &AppState::watchlistItemsChanged);
    QVERIFY(h.server.release());
    // The answer arrives and finds nothing to update.
    QVERIFY(done.wait(5000));
    QVERIFY(changed.isEmpty());
    QVERIFY(state.watchlistItems().isEmpty());
    // The file must stay empty too: saving the late result would bring the item back at the next
    // start.
    const auto stored = decodeWatchlistItemList(*h.settings->document(keys::watchlist));
    QVERIFY(stored && stored->isEmpty());
}

// Each row gives the second reply and the text expected in the item. An HTTP error, an error
// reported inside a 200, an empty market and an unreadable body must lead to different texts.
void TestAppStateFeatures::watchlistFailuresShowInTheItem_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("error");
    QTest::newRow("429") << 429 << QByteArray("{}") << QStringLiteral("HTTP 429");
    // The API reports its own errors with status 200, so the body has to be checked for them
    // before any price is read.
    QTest::newRow("api error") << 200
                               << QByteArray(R"({"error":{"code":9,"error":"API disabled"}})")
                               << QStringLiteral("API disabled");
    // Valid JSON with nothing on sale, which must not be reported as an unreadable reply.
    QTest::newRow("no listings") << 200 << QByteArray(R"({"itemmarket":null,"bazaar":null})")
                                 << QStringLiteral("No listings");
    const QString unreadable = QStringLiteral("Could not read the price");
    QTest::newRow("empty") << 200 << QByteArray() << unreadable;
    QTest::newRow("not json") << 200 << QByteArray("<html>busy</html>") << unreadable;
    // Brackets that match but nest 100,000 levels deep. A reader that recurses without a limit
    // could run out of stack here; the item has to end with the ordinary error instead.
    QTest::newRow("100k deep") << 200 << QByteArray(100'000, '[') + QByteArray(100'000, ']')
                               << unreadable;
}

void TestAppStateFeatures::watchlistFailuresShowInTheItem() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, error);
    AppStateHarness h;
    // The first reply gives the item a price, so that the failure after it has something to
    // preserve.
    h.server.enqueueReply(QStringLiteral("v2/market/206"), LoopbackReply::json(marketReply(900)));
    h.server.enqueueReply(QStringLiteral("v2/market/206"), LoopbackReply::json(body, status));
    AppState &state = h.makeState();
    QTRY_VERIFY(h.apiKeys->isReady());
    h.parts->watchlist.addToWatchlist(206, QStringLiteral("Xanax"));
    // Wait for the good price before refreshing, or the failing reply could be taken while the
    // first request is still under way.
    QTRY_COMPARE(state.watchlistItems().first().lowestPrice, 900);
    const auto pricedAt = state.watchlistItems().first().lastUpdated;
    // Moves the clock on, so that a time stamp wrongly renewed by the failure would differ from
    // `pricedAt`.
    h.clock.advance(60);
    QSignalSpy done(&h.parts->watchlist, &Watchlist::refreshFinished);
    h.parts->watchlist.refreshWatchlistPrices();
    QVERIFY(done.wait(3000));
    const WatchlistItem item = state.watchlistItems().first();
    QCOMPARE(item.error, error);
    // The old price stays with its old time beside the error, so the user can still see how far
    // back it dates.
    QCOMPARE(item.lowestPrice, 900);
    QCOMPARE(item.lastUpdated, pricedAt);
    // A failed price concerns its item and must not raise the application-wide error.
    QVERIFY(!state.errorMsg().has_value());
}

void TestAppStateFeatures::feedbackQuestionAfterAnHour() {
    AppStateHarness h;
    h.server.setReply(userPath, LoopbackReply::json(R"({"name":"Tester"})"));
    AppState &state = h.makeState();
    // Creating the state object records the first launch and stores it at once, so the hour runs
    // on across restarts.
    QVERIFY(state.feedbackState().has_value());
    QCOMPARE(state.feedbackState()->firstLaunchDate, h.clock.now());
    QVERIFY(h.settings->document(keys::appFeedbackState).has_value());
    // 59 minutes, in seconds: one minute short of the limit. The question is decided during a
    // refresh, so moving the clock alone wouldn't show it.
    h.clock.advance(59 * 60);
    QVERIFY(h.refresh());
    QVERIFY(!state.showFeedbackPrompt());
    // Makes exactly 3600 seconds since the first launch; the limit itself already counts.
    h.clock.advance(60);
    QSignalSpy shown(&state, &AppState::showFeedbackPromptChanged);
    QVERIFY(h.refresh());
    QVERIFY(state.showFeedbackPrompt());
    QCOMPARE(shown.count(), 1);
}

void TestAppStateFeatures::feedbackAnswersAreRecorded() {
    AppStateHarness h;
    h.server.setReply(userPath, LoopbackReply::json(R"({"name":"Tester"})"));
    AppState &state = h.makeState();
    // The full hour in one step, the earliest moment at which the question appears.
    h.clock.advance(3600);
    QVERIFY(h.refresh());
    QVERIFY(state.showFeedbackPrompt());
    h.parts->feedback.feedbackDismissed();
    // Dismissing hides the question and counts the refusal with its time, but doesn't mark it as
    // answered.
    QVERIFY(!state.showFeedbackPrompt());
    QCOMPARE(state.feedbackState()->dismissCount, 1);
    QCOMPARE(state.feedbackState()->lastDismissedDate, h.clock.now());
    // A new state object reads the same bookkeeping.
    AppState &again = h.makeState();
    QCOMPARE(again.feedbackState()->dismissCount, 1);
    // `parts` belongs to the newest state object, so this answer shows up in `again`.
    h.parts->feedback.feedbackRespondedPositive();
    QVERIFY(again.feedbackState()->hasResponded);
    QCOMPARE(h.opener.opened.size(), 1);
    // The recorded address is built on the configured game site. The thread number at its end is
    // left out of the comparison.
    QVERIFY(h.opener.opened.first().toString().startsWith(
        QStringLiteral("https://game.invalid/forums.php#/p=threads&f=67&t=")));
    // A negative answer opens a mail draft instead of the forum, through the same opener; last()
    // picks it out from the page opened before.
    h.parts->feedback.feedbackRespondedNegative();
    QCOMPARE(h.opener.opened.last().scheme(), QStringLiteral("mailto"));
}

void TestAppStateFeatures::releaseCheckAtMostEverySixHours() {
    AppStateHarness h;
    // The leading "releases/" is the harness's base for release requests; what follows is the path
    // of the GitHub API.
    const QString releasePath =
        QStringLiteral("releases/repos/quillmere/quillmere/releases/latest");
    h.server.setReply(
        releasePath, LoopbackReply::json(R"({"tag_name":"v999.0.0","html_url":"https://x.invalid/r",
                                              "body":"notes"})"));
    AppState &state = h.makeState();
    // Connected before the check, as the answer arrives through the event loop.
    QSignalSpy published(&state, &AppState::updateAvailableChanged);
    state.checkForAppUpdates();
    // Counted when sent, so it holds before any answer has come.
    QCOMPARE(h.session.sentTo(QStringLiteral("/releases/latest")), 1);
    QVERIFY(published.wait(5000));
    QCOMPARE(state.updateAvailable()->tagName, QStringLiteral("v999.0.0"));

    // Appearances in between show the answer already known.
    h.clock.advance(6 * 3600 - 1);
    state.checkForAppUpdates();
    QCOMPARE(h.session.sentTo(QStringLiteral("/releases/latest")), 1);
    QVERIFY(state.updateAvailable().has_value());

    // One second earlier, at 21,599, the known answer was still used. At 21,600 the six hours are
    // full and a new request goes out.
    h.clock.advance(1);
    state.checkForAppUpdates();
    QCOMPARE(h.session.sentTo(QStringLiteral("/releases/latest")), 2);
    // Sending is recorded before the request arrives, so this waits for the server to see the
    // second one.
    QTRY_COMPARE(h.server.requestsFor(releasePath).size(), 2);
}

// `published` tells whether the callback receives a release, `writesLine` whether a failure is
// logged. They are separate because most rows without a release are normal outcomes that should
// leave no line.
void TestAppStateFeatures::releaseCheck_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("running");
    QTest::addColumn<bool>("published");
    QTest::addColumn<bool>("writesLine");
    const QByteArray newer = R"({"tag_name":"v1.5.0","html_url":"https://x.invalid/r","body":"n"})";
    QTest::newRow("newer") << 200 << newer << QStringLiteral("1.4.2") << true << false;
    // An equal version isn't newer, so nothing is offered once the user has updated.
    QTest::newRow("same") << 200 << QByteArray(R"({"tag_name":"v1.4.2","html_url":"h","body":"n"})")
                          << QStringLiteral("1.4.2") << false << false;
    // The number would beat 1.4.2, but a tag with a capital V gives no release, and that passes
    // without a log line.
    QTest::newRow("capital V") << 200
                               << QByteArray(R"({"tag_name":"V2.0.0","html_url":"h","body":"n"})")
                               << QStringLiteral("1.4.2") << false << false;
    // The version is newer, yet null notes make the reply unusable: no release is handed over, and
    // the failure is logged.
    QTest::newRow("notes null") << 200
                                << QByteArray(R"({"tag_name":"v9","html_url":"h","body":null})")
                                << QStringLiteral("1.4.2") << false << true;
    // A repository without a release answers 404, which is an ordinary state and not a failed
    // check.
    QTest::newRow("no release") << 404 << QByteArray(R"({"message":"Not Found"})")
                                << QStringLiteral("1.4.2") << false << false;
}

void TestAppStateFeatures::releaseCheck() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, running);
    QFETCH(bool, published);
    QFETCH(bool, writesLine);
    LoopbackServer server;
    server.setReply(QStringLiteral("repos/quillmere/quillmere/releases/latest"),
                    LoopbackReply::json(body, status));
    // The update manager is tested without the harness, over a real session, so that its log lines
    // can be collected directly.
    QtNetworkSession network;
    AppConfig config;
    // Here the server root itself is the release base, so the path above lacks the "releases/"
    // prefix that the harness uses.
    config.releaseApiBase = server.baseUrl();
    QStringList lines;
    UpdateManager manager(network, config, [&](const QString &line) { lines.append(line); });
    // An empty result is a valid answer. This flag tells it apart from a callback that hasn't come
    // yet.
    bool answered = false;
    std::optional<GitHubRelease> result;
    manager.checkForUpdates(running, [&](std::optional<GitHubRelease> release) {
        answered = true;
        result = std::move(release);
    });
    // The callback must run in every row, failures included. It writes to locals by reference, so
    // it has to arrive before the function ends.
    QTRY_VERIFY(answered);
    QCOMPARE(result.has_value(), published);
    QCOMPARE(lines.size(), writesLine ? 1 : 0);
    if (writesLine)
        QVERIFY(lines.first().startsWith(QStringLiteral("Update check failed: ")));
}

void TestAppStateFeatures::quickLinksDefaultsAreStored() {
    AppStateHarness h;
    h.makeState();
    const auto &links = h.parts->shortcuts.shortcuts();
    // A first start without stored links gives the eight defaults, built on the configured site
    // address and written to the settings straight away.
    QCOMPARE(links.size(), 8);
    QCOMPARE(links.first().name, QStringLiteral("Home"));
    QCOMPARE(links.last().name, QStringLiteral("Faction"));
    QCOMPARE(links.first().url, QStringLiteral("https://game.invalid/"));
    QVERIFY(h.settings->document(keys::customShortcuts).has_value());
    // An empty address must be ignored, not passed on to the opener.
    h.parts->shortcuts.openURL(QString());
    QVERIFY(h.opener.opened.isEmpty());
    h.parts->shortcuts.openURL(links[1].url);
    QCOMPARE(h.opener.opened.first(), QUrl(QStringLiteral("https://game.invalid/item.php")));
}

// The two rows differ in the switch alone and share one reply, so the flag must account for the
// difference.
void TestAppStateFeatures::chainBonusSoonFollowsItsSwitch_data() {
    QTest::addColumn<bool>("on");
    QTest::newRow("on") << true;
    QTest::newRow("switched off") << false;
}

void TestAppStateFeatures::chainBonusSoonFollowsItsSwitch() {
    QFETCH(bool, on);
    AppStateHarness h;
    h.server.setReply(userPath,
                      LoopbackReply::json(UserReply::combined().chain(97, 100, 600).bytes()));
    // The settings store comes up with the state object, so the flag can't be set before this; it
    // has to be set before the refresh that judges the chain.
    h.makeState();
    h.settings->setFlag(keys::chainBonusAlerts, on);
    QVERIFY(h.refresh());
    QStringList titles;
    for (const auto &sent : h.notifier.sent)
        titles.append(sent.title);
    // Other alerts may be sent as well, so the test looks for this title and doesn't count.
    // Comparing with `on` covers both presence and absence.
    QCOMPARE(titles.contains(QStringLiteral("Chain Bonus Soon")), on);
    // The stored choice survives a restart.
    h.makeState();
    QCOMPARE(h.settings->flag(keys::chainBonusAlerts), on);
}

void TestAppStateFeatures::bankInvestmentReadyIsScheduledAtMaturity() {
    // The amount is written with the default locale's digit grouping, so the locale is fixed to
    // get "$2,398,000,000". The setting holds for the whole process, later tests included.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    AppStateHarness h;
    // Replaces the standing reply, so the next refresh sees the new amount and time left.
    const auto serveBank = [&h](qint64 amount, qint64 timeLeft) {
        h.server.setReply(
            userPath,
            LoopbackReply::json(
                QStringLiteral(R"({"player_id":1,"city_bank":{"amount":%1,"time_left":%2}})")
                    .arg(amount)
                    .arg(timeLeft)
                    .toUtf8()));
    };
    serveBank(2'398'000'000, 7'073'405);
    h.makeState();
    // Taken before the refresh with the clock standing still, so it equals the time of the fetch.
    const QDateTime first = h.clock.now();
    QVERIFY(h.refresh());
    QCOMPARE(h.notifier.pending.size(), 1);
    const auto alert = h.notifier.pending.first();
    QCOMPARE(alert.title, QStringLiteral("Bank Investment Ready"));
    QCOMPARE(alert.body, QStringLiteral("$2,398,000,000"));
    QVERIFY(alert.type == NotificationType::bankInvestmentReady);
    // Maturity is the fetch time plus time_left: 7,073,405 seconds, or 81 days, 20 hours, 50
    // minutes and 5 seconds.
    QCOMPARE(alert.at, first.addSecs(7'073'405));
    QCOMPARE(pageForNotificationType(alert.type, h.site),
             QUrl(h.config.gameSiteBase.toString() + QStringLiteral("bank.php")));
    // The next poll says the same: nothing is written again.
    h.clock.advance(30);
    serveBank(2'398'000'000, 7'073'405 - 30);
    QVERIFY(h.refresh());
    // 30 seconds later with 30 seconds less to go is the same moment of maturity, so the pending
    // alert is kept and the count stays at 1.
    QCOMPARE(h.notifier.schedules, 1);
    // Switched off, the alert goes at once; on again, it comes back.
    h.settings->setFlag(keys::bankInvestmentAlerts, false);
    QVERIFY(h.notifier.pending.isEmpty());
    // No refresh comes in between: the alert is rebuilt from the last reply as soon as the flag
    // changes.
    h.settings->setFlag(keys::bankInvestmentAlerts, true);
    QCOMPARE(h.notifier.pending.size(), 1);
    // The investment taken out: withdrawn.
    serveBank(0, 0);
    QVERIFY(h.refresh());
    QVERIFY(h.notifier.pending.isEmpty());
}

void TestAppStateFeatures::leadWarningsFollowTheirSettingAndEachReply() {
    AppStateHarness h;
    const auto serveDrug = [&h](qint64 seconds) {
        h.server.setReply(
            userPath,
            LoopbackReply::json(
                QStringLiteral(R"({"player_id":1,"cooldowns":{"drug":%1,"medical":0,"booster":0}})")
                    .arg(seconds)
                    .toUtf8()));
    };
    // Picks out the warning by its identifier, since other alerts may be pending at the same time.
    const auto leadAlerts = [&h] {
        QList<RecordingNotifier::Scheduled> found;
        for (const auto &alert : h.notifier.pending) {
            if (alert.identifier == QStringLiteral("lead_drug"))
                found.append(alert);
        }
        return found;
    };
    serveDrug(3600);
    h.makeState();
    QVERIFY(h.refresh());
    // Off by default.
    QVERIFY(leadAlerts().isEmpty());
    // Keeps the time of the reply, because the cooldown counts from there.
    const QDateTime polled = h.clock.now();
    // The setting is in minutes, and changing it takes effect without another refresh.
    h.settings->setNumber(keys::drugCooldownWarning, 5);
    QCOMPARE(leadAlerts().size(), 1);
    QCOMPARE(leadAlerts().first().title, QStringLiteral("Drug Cooldown Ends in 5 min"));
    // The cooldown ends at 3600 seconds and the warning leads by 5 × 60 = 300, so it is due 3300
    // seconds after the reply.
    QCOMPARE(leadAlerts().first().at, polled.addSecs(3600 - 300));
    // A drug taken meanwhile: the next reply moves the warning.
    h.clock.advance(60);
    serveDrug(7200);
    QVERIFY(h.refresh());
    // Counted from the new reply: 7200 − 300 = 6900 seconds from now. The old time, 3240 seconds
    // from now, must be gone.
    QCOMPARE(leadAlerts().first().at, h.clock.now().addSecs(7200 - 300));
    // Ready before the warning: withdrawn.
    serveDrug(0);
    QVERIFY(h.refresh());
    QVERIFY(leadAlerts().isEmpty());
    // The setting is still 5, so a new cooldown brings the warning back without touching it.
    serveDrug(3600);
    QVERIFY(h.refresh());
    QCOMPARE(leadAlerts().size(), 1);
    // Zero switches the warning off and withdraws what is pending at once.
    h.settings->setNumber(keys::drugCooldownWarning, 0);
    QVERIFY(leadAlerts().isEmpty());
}

void TestAppStateFeatures::refillRemindersFollowTheReplyAndTheirSwitches() {
    AppStateHarness h;
    // Before 23:00 UTC, so that today's reminder still lies ahead; it is due 2 hours 45 minutes
    // later.
    h.clock.set(QDateTime(QDate(2026, 3, 1), QTime(20, 15), QTimeZone::utc()));
    const QDateTime reminder(QDate(2026, 3, 1), QTime(23, 0), QTimeZone::utc());
    // Collects titles in the order in which the alerts are pending, and the comparisons below
    // depend on that order.
    const auto reminders = [&h] {
        QStringList found;
        for (const auto &alert : h.notifier.pending) {
            if (alert.identifier.startsWith(QLatin1String("refill_")))
                found.append(alert.title);
        }
        return found;
    };
    // The real selection (the energy refill used, the nerve refill not) merged into a reply.
    QJsonObject reply =
        QJsonDocument::fromJson(loadFixture(QStringLiteral("user-refills.json"))).object();
    // Guards the fixture: without this section the checks for an empty list would pass for the
    // wrong reason.
    QVERIFY(reply.contains(QStringLiteral("refills")));
    reply.insert(QStringLiteral("player_id"), 1);
    h.server.setReply(userPath, LoopbackReply::json(QJsonDocument(reply).toJson()));
    h.makeState();
    QVERIFY(h.refresh());
    // Off by default.
    QVERIFY(reminders().isEmpty());
    // The energy refill is already used in this reply, so its switch alone brings no reminder.
    h.settings->setFlag(keys::energyRefillAlerts, true);
    QVERIFY(reminders().isEmpty());
    // The nerve refill is unused, so switching it on schedules the reminder from the reply already
    // held.
    h.settings->setFlag(keys::nerveRefillAlerts, true);
    QCOMPARE(reminders(), QStringList{QStringLiteral("Nerve Refill Unused")});
    const auto alert = h.notifier.pending.last();
    QCOMPARE(alert.at, reminder);
    QCOMPARE(pageForNotificationType(alert.type, h.site),
             QUrl(h.config.gameSiteBase.toString() + QStringLiteral("points.php")));

    // Both unused now; then a reply that does not say: nothing is left to remind of.
    h.server.setReply(
        userPath,
        LoopbackReply::json(
            R"({"player_id":1,"refills":{"energy_refill_used":false,"nerve_refill_used":false}})"));
    QVERIFY(h.refresh());
    QCOMPARE(reminders(), (QStringList{QStringLiteral("Nerve Refill Unused"),
                                       QStringLiteral("Energy Refill Unused")}));
    // Each switch withdraws its own reminder and leaves the other in place.
    h.settings->setFlag(keys::nerveRefillAlerts, false);
    QCOMPARE(reminders(), QStringList{QStringLiteral("Energy Refill Unused")});
    // Without a refills section it is unknown whether anything is unused. The energy switch is
    // still on, so the missing data alone has to withdraw the reminder.
    h.server.setReply(userPath, LoopbackReply::json(R"({"player_id":1})"));
    QVERIFY(h.refresh());
    QVERIFY(reminders().isEmpty());
}

// Needs an event loop for the network but no display, so it also runs on a machine without a
// screen.
QTEST_GUILESS_MAIN(TestAppStateFeatures)
#include "tst_appstate_features.moc"
