/*
 * Drives a DBusNotifier from the outside: a test sends, schedules, snoozes or cancels a
 * notification, then compares what a mock notification server received with the log lines,
 * fallback sounds, opened pages and stored state that came back. The bus is started once and
 * shared by the whole run, while time, recorded calls and the state folder start anew for each
 * test. Because D-Bus answers arrive through the event loop, a test first waits for the expected
 * call and then usually calls settle before it counts or clicks. A program restart is played by
 * destroying the notifier and building another one on the same state folder.
 */
#include "core/model/travelnotificationsetting.h"
#include "platform/notify/dbusnotifier.h"

#include "support/dbussandbox.h"
#include "support/fakeclock.h"
#include "support/recordingservices.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace quillmere;
using namespace std::chrono_literals;

namespace {

// The expected page addresses below hang off this base, which is the one handed to the notifier. A
// test that expects a different host has passed its own address to sendOpening.
const TornSite siteBase(QUrl(QStringLiteral("https://game.test/")));
// Flags about the current user rather than the file's mode.
constexpr QFileDevice::Permissions userPermissions =
    QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;

} // namespace

// Qt Test calls the private slots as tests, in the order they are declared here, and pairs a slot
// ending in _data with the test of the same name to supply its rows. The members are the
// notifier's collaborators, so they must outlive the notifiers, which is why tests keep those in
// local variables.
class TestNotifier : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void postsEveryTypeWithItsHints_data();
    void postsEveryTypeWithItsHints();
    void twoSendsAreTwoNotifications();
    void markupServerGetsEscapedBody();
    void clickOpensPageOfType_data();
    void clickOpensPageOfType();
    void clickOnUnknownOrClosedOpensNothing();
    void soundFallsBackWhenServerPlaysNone();
    void noFallbackOnceServerWithSoundTakesOver();
    void permissionGrantedWhenServerAnswers();
    void serverErrorBecomesLine();
    void serverTimeoutBecomesLine();
    void scheduledAlertFiresAtItsMoment();
    void schedulingSameIdentifierReplaces();
    void cancelWithdrawsOnlyTravelAlerts();
    void alertSurvivesRestart();
    void overdueAlertIsDroppedAtRestart();
    void noServerEveryCallReturns();
    void missingServiceToldOnceUntilOneComes();
    void unsavableAlertWritesErrorLine();
    void withoutAnyBusEveryCallReturns();
    void clickAfterRestart_data();
    void clickAfterRestart();
    void stateFilesArePrivate();
    void actionsOnAShownNotification_data();
    void actionsOnAShownNotification();
    void snoozedNotificationComesBackAfterTenMinutes();
    void snoozedNotificationSurvivesRestart();
    void withdrawnSnoozeStaysAway();
    void everyNotificationIsAnnouncedWithItsPage();
    void everyAlertIsToldAsItIsRaised();

private:
    // Capabilities are one space-separated string, such as "actions body sound"; the words in it
    // decide whether the notifier escapes the body or plays a sound itself.
    void useServer(const QString &capabilities);
    // The notifier belongs to the caller, so a test can destroy it in the middle and call this
    // again to play a restart.
    std::unique_ptr<DBusNotifier> makeNotifier();
    // Returns once every answer the notifier was waiting for at the time of the call has arrived:
    // the server answers in order, and this waits for the answers to a later question.
    void settle(DBusNotifier &notifier);
    // Gives an empty list when the server has had no Notify call yet, so wait for the call before
    // indexing into the result.
    QVariantList lastNotify();

    // Lives across tests, unlike the recordings below. The server started on it also stays until
    // it is replaced or stopped, so a test that needs a particular server state has to set it up
    // itself.
    DBusSandbox m_bus;
    // Moves when a test calls set or advance, so ten minutes pass in an instant and due times can
    // be checked to the second.
    FakeClock m_clock;
    CapturingUrlOpener m_opener;
    // Log lines in the order the notifier wrote them. Many tests compare the whole list, so an
    // additional line from the notifier fails them as well as a missing one.
    QStringList m_lines;
    // Sound names the notifier asked the program to play itself, filled when the server does not
    // announce sound among its capabilities.
    QStringList m_sounds;
    // Held by pointer so that init can swap in an empty folder; a QTemporaryDir deletes its folder
    // when destroyed, and with it the alerts a test left behind.
    std::unique_ptr<QTemporaryDir> m_stateDir;
};

// A failure here makes Qt Test skip the remaining tests, which is right because none of them can
// be set up without the bus object.
void TestNotifier::initTestCase() {
    QString error;
    QVERIFY2(m_bus.start(&error), qPrintable(error));
}

void TestNotifier::init() {
    // Times written out in expected log lines count from this 05:38:00 UTC. An alert 5 s ahead
    // reads 05:38:05 and a ten-minute snooze reads 05:48:00, so moving this start means changing
    // those strings too.
    m_clock.set(QDateTime(QDate(2026, 12, 20), QTime(5, 38), QTimeZone::utc()));
    m_opener.opened.clear();
    m_lines.clear();
    m_sounds.clear();
    // Assigning the new folder removes a previous one. Without a fresh folder, alerts saved by one
    // test would be loaded by the next test's notifier.
    m_stateDir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_stateDir->isValid());
}

void TestNotifier::cleanup() {
    // Runs after the test's local notifier is gone, so nothing is still writing to the folder when
    // it is removed.
    m_stateDir.reset();
}

void TestNotifier::useServer(const QString &capabilities) {
    // A fresh server per test keeps ids and call logs predictable: ids count from 1.
    QString error;
    // Starting a server while another one runs hands the bus name to the new one, and tests use
    // that to play a server restart. The call log begins again at zero too, so counts taken before
    // this call cannot be compared with counts taken after it.
    QVERIFY2(m_bus.startNotificationServer(capabilities, &error), qPrintable(error));
}

std::unique_ptr<DBusNotifier> TestNotifier::makeNotifier() {
    // The two callbacks capture this and append to the members, so recordings carry on across a
    // restart within one test. Clear m_lines first if only the lines of a later step matter.
    auto notifier = std::make_unique<DBusNotifier>(
        m_bus.connection(), m_opener, m_clock, siteBase, m_stateDir->path(),
        [this](const QString &eventId) { m_sounds.append(eventId); },
        [this](const QString &line) { m_lines.append(line); });
    return notifier;
}

void TestNotifier::settle(DBusNotifier &notifier) {
    bool done = false;
    // The callback runs on a refusal or a missing server as well as on success, so settle also
    // works with no server. It has a side effect: a granted permission adds a line to m_lines, and
    // a missing service may add an error line. Take that into account before comparing m_lines.
    notifier.requestPermission([&] { done = true; });
    QTRY_VERIFY(done);
}

QVariantList TestNotifier::lastNotify() {
    // The log is fetched from the bus anew on each call, so two calls in a row may see different
    // last entries if a notification arrives in between.
    const QList<QVariantList> calls = m_bus.methodCalls(QStringLiteral("Notify"));
    return calls.isEmpty() ? QVariantList() : calls.constLast();
}

void TestNotifier::postsEveryTypeWithItsHints_data() {
    QTest::addColumn<NotificationType>("type");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QStringList>("actions");
    const QStringList open{QStringLiteral("default"), QStringLiteral("Open")};
    // Actions travel as a flat list of pairs, key then label, so a snoozable type has four strings
    // here and a plain one has two. The key is what comes back in ActionInvoked; the label is what
    // the user reads.
    const QStringList snoozable =
        open + QStringList{QStringLiteral("snooze"), QStringLiteral("Snooze 10 min")};
    // Bars and cooldowns can be snoozed; the rest are news of a moment.
    const QList<NotificationType> withSnooze{
        NotificationType::drugReady, NotificationType::medicalReady, NotificationType::boosterReady,
        NotificationType::energy,    NotificationType::nerve,        NotificationType::happy,
        NotificationType::life};
    // Rows come from the full list of types, so a newly added type is tested without touching this
    // table. It is expected to offer no snooze until it is added to withSnooze.
    for (NotificationType type : allNotificationTypes) {
        QTest::newRow(qPrintable(toString(type)))
            << type << QStringLiteral("x-quillmere.") + toString(type)
            << (withSnooze.contains(type) ? snoozable : open);
    }
}

// Checks the eight arguments of one Notify call by position: program name, id to replace, icon,
// title, body, actions, hints and timeout. The same order appears in the signature susssasa{sv}i
// used further down.
void TestNotifier::postsEveryTypeWithItsHints() {
    QFETCH(NotificationType, type);
    QFETCH(QString, category);
    QFETCH(QStringList, actions);
    // Rows share one server when its capabilities already match, which saves a server start per
    // type. The price is a call log that grows from row to row.
    if (m_bus.serverCapabilities() != QLatin1String("actions body"))
        useServer(QStringLiteral("actions body"));
    auto notifier = makeNotifier();
    // Taken before sending because of the shared server: on the third row the log already holds
    // two calls, so the wait below looks for three.
    const qsizetype before = m_bus.methodCalls(QStringLiteral("Notify")).size();

    notifier->send(QStringLiteral("Chain & bars"), QStringLiteral("Body of ") + toString(type),
                   type);

    QTRY_COMPARE(m_bus.methodCalls(QStringLiteral("Notify")).size(), before + 1);
    const QVariantList args = lastNotify();
    QCOMPARE(args.size(), 8);
    QCOMPARE(args.at(0).toString(), QStringLiteral("Quillmere"));
    // An id of 0 asks the server for a new notification instead of overwriting one already on
    // screen.
    QCOMPARE(args.at(1).toUInt(), 0u);
    QCOMPARE(args.at(2).toString(), QStringLiteral("io.github.quillmere.Quillmere"));
    QCOMPARE(args.at(3).toString(), QStringLiteral("Chain & bars"));
    QCOMPARE(args.at(4).toString(), QStringLiteral("Body of ") + toString(type));
    QCOMPARE(args.at(5).toStringList(), actions);
    const QVariantMap hints = args.at(6).toMap();
    // The keys of a QVariantMap come out sorted, so this compares the exact set of hints whatever
    // order the notifier inserted them in. A new hint has to be added here in alphabetical place.
    QCOMPARE(hints.keys(), QStringList({QStringLiteral("category"), QStringLiteral("desktop-entry"),
                                        QStringLiteral("sound-name"), QStringLiteral("urgency")}));
    QCOMPARE(hints.value(QStringLiteral("category")).toString(), category);
    QCOMPARE(hints.value(QStringLiteral("desktop-entry")).toString(),
             QStringLiteral("io.github.quillmere.Quillmere"));
    QCOMPARE(hints.value(QStringLiteral("sound-name")).toString(),
             QStringLiteral("message-new-instant"));
    // Servers reject an urgency that is not a byte.
    QCOMPARE(hints.value(QStringLiteral("urgency")).metaType(), QMetaType::fromType<uchar>());
    // In the notification specification 1 is normal urgency, between low at 0 and critical at 2.
    QCOMPARE(hints.value(QStringLiteral("urgency")).value<uchar>(), uchar(1));
    // With -1 the server chooses how long the notification stays up; 0 would mean that it does not
    // expire.
    QCOMPARE(args.at(7).toInt(), -1);
    // A delivery that works leaves no trace in the log; the lines are for permission answers,
    // scheduling, cancelling and errors.
    QVERIFY(m_lines.isEmpty());
}

// Title, body and type are identical on purpose: equal content must not be merged into one
// notification, and the second must not take the place of the first.
void TestNotifier::twoSendsAreTwoNotifications() {
    useServer(QStringLiteral("actions body"));
    auto notifier = makeNotifier();
    notifier->send(QStringLiteral("Energy"), QStringLiteral("Full"), NotificationType::energy);
    notifier->send(QStringLiteral("Energy"), QStringLiteral("Full"), NotificationType::energy);
    QTRY_COMPARE(m_bus.methodCalls(QStringLiteral("Notify")).size(), 2);
    for (const QVariantList &call : m_bus.methodCalls(QStringLiteral("Notify")))
        QCOMPARE(call.at(1).toUInt(), 0u); // replaces nothing
}

void TestNotifier::markupServerGetsEscapedBody() {
    // The word body-markup is what matters here. Such a server reads the body as markup, so the
    // text has to be escaped to show up literally: the <b> that was sent must arrive as &lt;b&gt;,
    // and the bare ampersand as &amp;.
    useServer(QStringLiteral("actions body body-markup"));
    auto notifier = makeNotifier();
    notifier->send(QStringLiteral("Chain"), QStringLiteral("<b>10</b> hits & counting"),
                   NotificationType::chainExpiring);
    QTRY_COMPARE(m_bus.methodCalls(QStringLiteral("Notify")).size(), 1);
    QCOMPARE(lastNotify().at(4).toString(),
             QStringLiteral("&lt;b&gt;10&lt;/b&gt; hits &amp; counting"));
}

void TestNotifier::clickOpensPageOfType_data() {
    QTest::addColumn<NotificationType>("type");
    QTest::addColumn<QUrl>("page");
    // This page has both a query and a fragment, so the row also shows that the part after the #
    // survives being joined to the base address.
    QTest::newRow("chainExpiring")
        << NotificationType::chainExpiring
        << QUrl(QStringLiteral("https://game.test/factions.php?step=your#/tab=wars"));
    // The bare base address is the expected page here, so a click on this type still opens
    // something.
    QTest::newRow("released") << NotificationType::released
                              << QUrl(QStringLiteral("https://game.test/"));
    QTest::newRow("travelApproaching")
        << NotificationType::travelApproaching
        << QUrl(QStringLiteral("https://game.test/page.php?sid=ItemMarket"));
    QTest::newRow("life") << NotificationType::life
                          << QUrl(QStringLiteral("https://game.test/hospitalview.php"));
}

void TestNotifier::clickOpensPageOfType() {
    QFETCH(NotificationType, type);
    QFETCH(QUrl, page);
    useServer(QStringLiteral("actions body"));
    auto notifier = makeNotifier();
    // Something of another kind first, so the click has to pick the right one.
    notifier->send(QStringLiteral("Nerve"), QStringLiteral("Full"), NotificationType::nerve);
    // The first notification gets id 1 and this one id 2, which is the id clicked below.
    notifier->send(QStringLiteral("Title"), QStringLiteral("Body"), type);
    QTRY_COMPARE(m_bus.methodCalls(QStringLiteral("Notify")).size(), 2);
    // The server logs a Notify call before its answer, which carries the id, has reached the
    // notifier. Without this wait the click could arrive while id 2 is still unknown.
    settle(*notifier);

    // The mock numbers notifications from 1 in the order they arrive.
    QVERIFY(m_bus.emitServerSignal(QStringLiteral("ActionInvoked"), QStringLiteral("us"),
                                   {uint(2), QStringLiteral("default")}));
    // Comparing the whole list also proves that the page of the nerve notification, id 1, was not
    // opened.
    QTRY_COMPARE(m_opener.opened, QList<QUrl>{page});
}

// Sends three clicks in a row: on id 1 after it was closed, on id 999 which was not handed out,
// and on id 2 which is still shown. The last one is the control, as its page is the sole one that
// may open.
void TestNotifier::clickOnUnknownOrClosedOpensNothing() {
    useServer(QStringLiteral("actions body"));
    auto notifier = makeNotifier();
    notifier->send(QStringLiteral("Drug"), QStringLiteral("Ready"), NotificationType::drugReady);
    notifier->send(QStringLiteral("Nerve"), QStringLiteral("Full"), NotificationType::nerve);
    QTRY_COMPARE(m_bus.methodCalls(QStringLiteral("Notify")).size(), 2);
    settle(*notifier);

    // The second number is the reason for closing; 2 means the user dismissed it.
    QVERIFY(m_bus.emitServerSignal(QStringLiteral("NotificationClosed"), QStringLiteral("uu"),
                                   {uint(1), uint(2)}));
    QVERIFY(m_bus.emitServerSignal(QStringLiteral("ActionInvoked"), QStringLiteral("us"),
                                   {uint(1), QStringLiteral("default")}));
    QVERIFY(m_bus.emitServerSignal(QStringLiteral("ActionInvoked"), QStringLiteral("us"),
                                   {uint(999), QStringLiteral("default")}));
    // Signals arrive in order: once this one is handled, the ones before it were too.
    QVERIFY(m_bus.emitServerSignal(QStringLiteral("ActionInvoked"), QStringLiteral("us"),
                                   {uint(2), QStringLiteral("default")}));
    QTRY_VERIFY(!m_opener.opened.isEmpty());
    // Had either earlier click been honoured, its page would stand ahead of this one in the list,
    // because signals are handled in order.
    QCOMPARE(m_opener.opened, QList<QUrl>{QUrl(QStringLiteral("https://game.test/crimes.php"))});
}

void TestNotifier::soundFallsBackWhenServerPlaysNone() {
    // The capabilities lack the word sound, which tells the notifier that the server will stay
    // silent and that it has to play the sound through its callback.
    useServer(QStringLiteral("actions body"));
    auto notifier = makeNotifier();
    notifier->send(QStringLiteral("Happy"), QStringLiteral("Full"), NotificationType::happy);
    notifier->send(QStringLiteral("Life"), QStringLiteral("Full"), NotificationType::life);
    QTRY_COMPARE(m_sounds, QStringList({QStringLiteral("message-new-instant"),
                                        QStringLiteral("message-new-instant")}));
    // Asked once, then remembered.
    QCOMPARE(m_bus.methodCalls(QStringLiteral("GetCapabilities")).size(), 1);
}

// Capabilities are remembered per server, so the memory has to be dropped when the bus name
// changes hands. If it were kept, the second notification would play a fallback on top of the
// server's own sound and m_sounds would hold two entries.
void TestNotifier::noFallbackOnceServerWithSoundTakesOver() {
    useServer(QStringLiteral("actions body"));
    auto notifier = makeNotifier();
    notifier->send(QStringLiteral("Happy"), QStringLiteral("Full"), NotificationType::happy);
    QTRY_COMPARE(m_sounds.size(), 1);

    // Another server takes the name; what was learnt about the first must not stick.
    useServer(QStringLiteral("actions body sound"));
    notifier->send(QStringLiteral("Life"), QStringLiteral("Full"), NotificationType::life);
    // One call, not two: the log belongs to the new server, which has seen just the second
    // notification.
    QTRY_COMPARE(m_bus.methodCalls(QStringLiteral("Notify")).size(), 1);
    // A count that must stay the same cannot be waited for, so settle gives a wrong fallback sound
    // time to show up before the comparison.
    settle(*notifier);
    QCOMPARE(m_sounds.size(), 1);
}

void TestNotifier::permissionGrantedWhenServerAnswers() {
    useServer(QStringLiteral("actions body"));
    auto notifier = makeNotifier();
    int done = 0;
    // Counting calls instead of setting a flag would reveal a callback that runs twice.
    notifier->requestPermission([&] { ++done; });
    QTRY_COMPARE(done, 1);
    QCOMPARE(m_lines, QStringList{QStringLiteral("Notification permission granted")});
    QCOMPARE(m_bus.methodCalls(QStringLiteral("GetServerInformation")).size(), 1);
}

void TestNotifier::serverErrorBecomesLine() {
    useServer(QStringLiteral("actions body"));
    // Swaps the body of the mock's Notify for a script that raises an error. The two signatures,
    // arguments and result, must stay those of the real method or the notifier's call would not
    // reach it.
    QVERIFY(m_bus.replaceServerMethod(
        QStringLiteral("Notify"), QStringLiteral("susssasa{sv}i"), QStringLiteral("u"),
        QStringLiteral("raise dbus.exceptions.DBusException('display is gone', "
                       "name='org.freedesktop.DBus.Error.Failed')")));
    auto notifier = makeNotifier();
    notifier->send(QStringLiteral("Booster"), QStringLiteral("Ready"),
                   NotificationType::boosterReady);
    // The line holds the server's message without the name of the error.
    QTRY_COMPARE(m_lines, QStringList{QStringLiteral("Notification error: display is gone")});
    // This server announces no sound, so a delivered notification would have caused a fallback; a
    // failed one must stay quiet.
    QVERIFY(m_sounds.isEmpty());
    // Takes the altered server off the bus so that its failing Notify is not left running for
    // whatever comes next.
    m_bus.stopNotificationServer();
}

// The numbers depend on one another: the notifier gives up after 200 ms, the test waits at most
// 1500 ms, and the server answers after 2 s. A line seen within the wait can therefore only come
// from the timeout. Keep the three in that order when changing one of them.
void TestNotifier::serverTimeoutBecomesLine() {
    useServer(QStringLiteral("actions body"));
    QVERIFY(m_bus.replaceServerMethod(QStringLiteral("Notify"), QStringLiteral("susssasa{sv}i"),
                                      QStringLiteral("u"),
                                      QStringLiteral("time.sleep(2)\nret = 1")));
    auto notifier = makeNotifier();
    notifier->setCallTimeout(200ms);
    settle(*notifier); // capabilities known, so only Notify hangs
    // Drops the line about the granted permission that settle has just caused, so that the count
    // of one below means the timeout.
    m_lines.clear();
    notifier->send(QStringLiteral("Medical"), QStringLiteral("Ready"),
                   NotificationType::medicalReady);
    // What is tested is the prefix and not the whole line, since the rest is the bus library's own
    // wording for a missing answer.
    QTRY_COMPARE_WITH_TIMEOUT(m_lines.size(), 1, 1500);
    QVERIFY2(m_lines.constFirst().startsWith(QLatin1String("Notification error: ")),
             qPrintable(m_lines.constFirst()));
    m_bus.stopNotificationServer();
}

void TestNotifier::scheduledAlertFiresAtItsMoment() {
    useServer(QStringLiteral("actions body"));
    auto notifier = makeNotifier();
    // The odd 750 ms are there to be cut off. From 05:38:00 the moment asked for is 05:40:00.750,
    // and both the log line and the firing use 05:40:00.
    const QDateTime at = m_clock.now().addSecs(120).addMSecs(750);
    notifier->scheduleNotification(QStringLiteral("Landing soon"), QStringLiteral("2 minutes"),
                                   NotificationType::travelApproaching, at,
                                   QStringLiteral("travel_2min_alert"));
    QCOMPARE(m_lines, QStringList{QStringLiteral(
                          "Scheduled notification 'travel_2min_alert' for 2026-12-20 05:40:00 "
                          "+0000")});

    m_clock.advance(119);
    // At 05:39:59 a check must leave the alert in place; firing a second early would empty the
    // list.
    notifier->scheduler().checkDue();
    QCOMPARE(notifier->scheduler().pending().size(), 1);

    // Unlike the step before, no check is asked for here, so the alert has to go off without a
    // push from the test.
    m_clock.advance(1); // fractions of a second were dropped: this is the moment
    QTRY_COMPARE(m_bus.methodCalls(QStringLiteral("Notify")).size(), 1);
    QCOMPARE(lastNotify().at(3).toString(), QStringLiteral("Landing soon"));
    QCOMPARE(lastNotify().at(4).toString(), QStringLiteral("2 minutes"));
    QCOMPARE(lastNotify().at(6).toMap().value(QStringLiteral("category")).toString(),
             QStringLiteral("x-quillmere.travelApproaching"));
    // A fired alert leaves the pending list, otherwise a later check would raise it again.
    QVERIFY(notifier->scheduler().pending().isEmpty());
}

// The first alert is due after 60 s and its replacement after 90 s. Checking at both moments shows
// that the old time is forgotten along with the old title: nothing is sent at 60 s, and one
// notification titled Second goes out at 90 s.
void TestNotifier::schedulingSameIdentifierReplaces() {
    useServer(QStringLiteral("actions body"));
    auto notifier = makeNotifier();
    const QString id = QStringLiteral("travel_1min_alert");
    notifier->scheduleNotification(QStringLiteral("First"), QStringLiteral("b"),
                                   NotificationType::travelApproaching, m_clock.now().addSecs(60),
                                   id);
    notifier->scheduleNotification(QStringLiteral("Second"), QStringLiteral("b"),
                                   NotificationType::travelApproaching, m_clock.now().addSecs(90),
                                   id);

    m_clock.advance(60);
    notifier->scheduler().checkDue();
    m_clock.advance(30);
    // A second way to have due alerts raised, going through the notifier and not through its
    // scheduler.
    notifier->replanAlerts();
    QTRY_COMPARE(m_bus.methodCalls(QStringLiteral("Notify")).size(), 1);
    // Waiting for a count of one succeeds as soon as the first call is logged. After settle the
    // log is read again, so that a surplus notification on its way would be counted too.
    settle(*notifier);
    const QList<QVariantList> calls = m_bus.methodCalls(QStringLiteral("Notify"));
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.constFirst().at(3).toString(), QStringLiteral("Second"));
}

void TestNotifier::cancelWithdrawsOnlyTravelAlerts() {
    useServer(QStringLiteral("actions body"));
    auto notifier = makeNotifier();
    QStringList travelIds;
    // The identifiers come from the default travel settings and not from a list here, so a travel
    // alert added to those defaults is covered as well.
    for (const TravelNotificationSetting &setting : TravelNotificationSetting::defaults())
        travelIds.append(setting.alertIdentifier());
    for (const QString &id : std::as_const(travelIds)) {
        notifier->scheduleNotification(QStringLiteral("Travel"), id,
                                       NotificationType::travelApproaching,
                                       m_clock.now().addSecs(30), id);
    }
    // Due at the same moment as the travel alerts but under an identifier that is not in the
    // cancelled list, so it shows that cancelling goes by identifier and does not sweep the whole
    // schedule.
    notifier->scheduleNotification(QStringLiteral("Other"), QStringLiteral("kept"),
                                   NotificationType::landed, m_clock.now().addSecs(30),
                                   QStringLiteral("something_else"));
    m_lines.clear();

    notifier->cancelTravelNotifications(travelIds);
    QCOMPARE(m_lines, QStringList{QStringLiteral("Cancelled travel notifications")});

    // One second past the due time of 30 s, so an alert that had escaped the cancelling would be
    // raised now together with the kept one.
    m_clock.advance(31);
    notifier->replanAlerts();
    QTRY_COMPARE(m_bus.methodCalls(QStringLiteral("Notify")).size(), 1);
    settle(*notifier);
    const QList<QVariantList> calls = m_bus.methodCalls(QStringLiteral("Notify"));
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.constFirst().at(3).toString(), QStringLiteral("Other"));

    // Nothing pending: it still says so.
    m_lines.clear();
    notifier->cancelTravelNotifications(travelIds);
    QCOMPARE(m_lines, QStringList{QStringLiteral("Cancelled travel notifications")});
}

void TestNotifier::alertSurvivesRestart() {
    useServer(QStringLiteral("actions body"));
    auto notifier = makeNotifier();
    notifier->scheduleNotification(QStringLiteral("Landing"), QStringLiteral("in 30 s"),
                                   NotificationType::travelApproaching, m_clock.now().addSecs(600),
                                   QStringLiteral("travel_30sec_alert"));
    // The old notifier must be gone before the next is built, as two of them would work on the
    // same state folder at once.
    notifier.reset();

    m_clock.advance(300); // the program was off for a while, but not past the moment
    notifier = makeNotifier();
    // Read straight after construction, so the saved alerts have to be loaded by the constructor
    // itself.
    QCOMPARE(notifier->scheduler().pending().size(), 1);
    // 300 s while off and 300 s now make up the 600 s asked for: the due time is kept as a moment,
    // not as a delay that starts over with the program.
    m_clock.advance(300);
    notifier->replanAlerts();
    QTRY_COMPARE(m_bus.methodCalls(QStringLiteral("Notify")).size(), 1);
    QCOMPARE(lastNotify().at(3).toString(), QStringLiteral("Landing"));
}

// An alert whose moment passed while the program was off is discarded, not raised late. Here it
// was due after 60 s and the restart comes after 120 s.
void TestNotifier::overdueAlertIsDroppedAtRestart() {
    useServer(QStringLiteral("actions body"));
    auto notifier = makeNotifier();
    notifier->scheduleNotification(QStringLiteral("Stale"), QStringLiteral("too late"),
                                   NotificationType::travelApproaching, m_clock.now().addSecs(60),
                                   QStringLiteral("travel_10sec_alert"));
    notifier.reset();

    m_clock.advance(120);
    notifier = makeNotifier();
    QVERIFY(notifier->scheduler().pending().isEmpty());
    // With nothing pending there is no moment to wait for, so the scheduler must not keep watching
    // the clock.
    QVERIFY(!notifier->scheduler().isWatching());
    // Gives the notifier something legitimate to deliver, so that the stale alert would show up as
    // a second call if it were still raised.
    notifier->send(QStringLiteral("Fresh"), QStringLiteral("now"), NotificationType::landed);
    QTRY_COMPARE(m_bus.methodCalls(QStringLiteral("Notify")).size(), 1);
    settle(*notifier);
    QCOMPARE(m_bus.methodCalls(QStringLiteral("Notify")).size(), 1);
    QCOMPARE(lastNotify().at(3).toString(), QStringLiteral("Fresh"));

    // Dropped for good, not only for this run.
    QFile saved(notifier->scheduler().filePath());
    // The file must exist even though no alert is left in it, because dropping the alert is
    // expected to write the shortened list back.
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QVERIFY(!saved.readAll().contains("travel_10sec_alert"));
}

void TestNotifier::noServerEveryCallReturns() {
    m_bus.stopNotificationServer();
    auto notifier = makeNotifier();
    int done = 0;
    notifier->requestPermission([&] { ++done; });
    QTRY_COMPARE(done, 1);
    QCOMPARE(m_lines.size(), 1);
    QVERIFY2(m_lines.constFirst().startsWith(QLatin1String("Notification permission error: ")),
             qPrintable(m_lines.constFirst()));
    // The line must go on after the prefix, so that the log gives a reason and not just the fact
    // of an error.
    QVERIFY(m_lines.constFirst().size() > int(qstrlen("Notification permission error: ")));

    m_lines.clear();
    notifier->send(QStringLiteral("Chain"), QStringLiteral("ends"),
                   NotificationType::chainExpiring);
    QTRY_COMPARE(m_lines.size(), 1);
    QVERIFY2(m_lines.constFirst().startsWith(QLatin1String("Notification error: ")),
             qPrintable(m_lines.constFirst()));
    QVERIFY(m_sounds.isEmpty()); // nothing was shown, so nothing sounds

    m_lines.clear();
    notifier->scheduleNotification(QStringLiteral("T"), QStringLiteral("B"),
                                   NotificationType::travelApproaching, m_clock.now().addSecs(5),
                                   QStringLiteral("travel_10sec_alert"));
    notifier->cancelTravelNotifications({QStringLiteral("travel_10sec_alert")});
    // Compared without waiting: scheduling and cancelling write their lines before they return and
    // do not depend on a server.
    QCOMPARE(m_lines, QStringList({QStringLiteral("Scheduled notification 'travel_10sec_alert' for "
                                                  "2026-12-20 05:38:05 +0000"),
                                   QStringLiteral("Cancelled travel notifications")}));
}

// Permission is asked at start and at every appearance of the panel; a missing service is told
// once, and a service that comes later (a panel starting after us at login) is noticed at once.
void TestNotifier::missingServiceToldOnceUntilOneComes() {
    m_bus.stopNotificationServer();
    auto notifier = makeNotifier();
    const NotificationServiceStatus *status = notifier->serviceStatus();
    QVERIFY(status);
    // A fresh notifier does not report the service as missing before a question has failed, so no
    // warning can appear on a mere guess.
    QVERIFY(!status->isMissing());
    QSignalSpy changes(status, &NotificationServiceStatus::missingChanged);

    for (int ask = 0; ask < 3; ++ask)
        settle(*notifier);
    QVERIFY(status->isMissing());
    QCOMPARE(m_lines.size(), 1);
    QVERIFY2(m_lines.constFirst().startsWith(QLatin1String("Notification permission error: ")),
             qPrintable(m_lines.constFirst()));
    // Three failed questions but one change: the signal marks a switch between present and
    // missing, not each failed attempt.
    QCOMPARE(changes.size(), 1);

    useServer(QStringLiteral("actions body"));
    // No question has been asked since the server came up, so the status has to change by itself
    // when the name appears on the bus.
    QTRY_VERIFY(!status->isMissing());
    QCOMPARE(changes.size(), 2);
    QCOMPARE(changes.at(1).at(0).toBool(), false);
    settle(*notifier);
    // The last line is compared because the error from the first part of the test is still in the
    // list.
    QCOMPARE(m_lines.constLast(), QStringLiteral("Notification permission granted"));

    // Gone again: the lost alert says so, and the questions after it add nothing.
    m_bus.stopNotificationServer();
    m_lines.clear();
    notifier->send(QStringLiteral("Chain"), QStringLiteral("ends"),
                   NotificationType::chainExpiring);
    // Here a failed delivery, not a question about permission, brings out that the service is
    // gone.
    QTRY_VERIFY(status->isMissing());
    settle(*notifier);
    settle(*notifier);
    QCOMPARE(m_lines.filter(QStringLiteral("Notification permission error: ")).size(), 0);
    // One line for the lost alert and none for the two questions that followed: an error already
    // told through the delivery is not told again as a permission error.
    QCOMPARE(m_lines.size(), 1);
    QVERIFY(m_lines.constFirst().startsWith(QLatin1String("Notification error: ")));
}

void TestNotifier::unsavableAlertWritesErrorLine() {
    // The state folder is taken by a plain file, which stops root as well as anyone.
    const QString blocked = m_stateDir->filePath(QStringLiteral("blocked"));
    QFile blocker(blocked);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Built by hand because makeNotifier passes the ordinary state folder. The empty braces stand
    // for no sound callback, which does no harm as nothing is delivered in this test.
    DBusNotifier notifier(m_bus.connection(), m_opener, m_clock, siteBase, blocked, {},
                          [this](const QString &line) { m_lines.append(line); });

    notifier.scheduleNotification(QStringLiteral("T"), QStringLiteral("B"),
                                  NotificationType::travelApproaching, m_clock.now().addSecs(60),
                                  QStringLiteral("travel_2min_alert"));

    // Exactly one line, so the usual confirmation of a scheduled alert must not appear when the
    // alert could not be stored.
    QCOMPARE(m_lines.size(), 1);
    QVERIFY2(m_lines.constFirst().startsWith(QLatin1String("Scheduled notification error: ")),
             qPrintable(m_lines.constFirst()));
}

void TestNotifier::withoutAnyBusEveryCallReturns() {
    // Started outside a desktop session: there is no bus to talk to at all.
    const QDBusConnection none(QStringLiteral("quillmere-test-never-connected"));
    QVERIFY(!none.isConnected());
    DBusNotifier notifier(
        none, m_opener, m_clock, siteBase, m_stateDir->path(),
        [this](const QString &eventId) { m_sounds.append(eventId); },
        [this](const QString &line) { m_lines.append(line); });
    int done = 0;
    notifier.requestPermission([&] { ++done; });
    notifier.send(QStringLiteral("Chain"), QStringLiteral("ends"), NotificationType::chainExpiring);
    // Both failures are waited for together, and the checks below rely on their lines keeping the
    // order of the calls.
    QTRY_COMPARE(m_lines.size(), 2);
    QCOMPARE(done, 1);
    QVERIFY2(m_lines.at(0).startsWith(QLatin1String("Notification permission error: ")),
             qPrintable(m_lines.at(0)));
    QVERIFY2(m_lines.at(1).startsWith(QLatin1String("Notification error: ")),
             qPrintable(m_lines.at(1)));
    QVERIFY(m_sounds.isEmpty());
}

void TestNotifier::clickAfterRestart_data() {
    QTest::addColumn<bool>("closedFirst");
    QTest::addColumn<bool>("serverRestarted");
    QTest::addColumn<bool>("opensChain");
    // Columns are closedFirst, serverRestarted and opensChain. Only a notification that is still
    // on the screen of the same server may open its page after a restart.
    QTest::newRow("still shown") << false << false << true;
    QTest::newRow("closed before the restart") << true << false << false;
    // A new server numbers afresh: its id 2 is someone else's notification.
    QTest::newRow("server replaced meanwhile") << false << true << false;
}

void TestNotifier::clickAfterRestart() {
    QFETCH(bool, closedFirst);
    QFETCH(bool, serverRestarted);
    QFETCH(bool, opensChain);
    useServer(QStringLiteral("actions body"));
    auto notifier = makeNotifier();
    notifier->send(QStringLiteral("Nerve"), QStringLiteral("Full"), NotificationType::nerve);
    notifier->send(QStringLiteral("Chain"), QStringLiteral("ends"),
                   NotificationType::chainExpiring);
    // Waits for the notifier's own record and not for the server's call log, since an entry needs
    // the id from the server's answer. Destroying the notifier before that would lose the very
    // thing the restart is meant to find again.
    QTRY_COMPARE(notifier->delivered().entries().size(), 2);
    if (closedFirst) {
        QVERIFY(m_bus.emitServerSignal(QStringLiteral("NotificationClosed"), QStringLiteral("uu"),
                                       {uint(2), uint(2)}));
        // The closing has to be taken in before the notifier is destroyed, otherwise the entry
        // would still be stored and the test would be about something else.
        QTRY_COMPARE(notifier->delivered().entries().size(), 1);
    }
    notifier.reset();
    if (serverRestarted)
        useServer(QStringLiteral("actions body"));

    notifier = makeNotifier();
    QVERIFY(m_bus.emitServerSignal(QStringLiteral("ActionInvoked"), QStringLiteral("us"),
                                   {uint(2), QStringLiteral("default")}));
    // Something clicked after it, so once its page is open the click before was handled.
    notifier->send(QStringLiteral("Life"), QStringLiteral("Full"), NotificationType::life);
    QTRY_VERIFY(notifier->delivered().entries().constLast().type == NotificationType::life);
    QVERIFY(m_bus.emitServerSignal(
        QStringLiteral("ActionInvoked"), QStringLiteral("us"),
        {notifier->delivered().entries().constLast().id, QStringLiteral("default")}));
    // This page is the marker. It is expected in all three rows, and the chain page may stand in
    // front of it in the first row alone.
    const QUrl life(QStringLiteral("https://game.test/hospitalview.php"));
    QTRY_VERIFY(m_opener.opened.contains(life));
    const QList<QUrl> expected =
        opensChain ? QList<QUrl>{QUrl(QStringLiteral(
                                     "https://game.test/factions.php?step=your#/tab=wars")),
                                 life}
                   : QList<QUrl>{life};
    QCOMPARE(m_opener.opened, expected);
}

void TestNotifier::stateFilesArePrivate() {
    useServer(QStringLiteral("actions body"));
    // Left loose by an older version.
    const QString folder = m_stateDir->filePath(QStringLiteral("quillmere"));
    QVERIFY(QDir().mkpath(folder));
    // In Qt's permission flags the four hex digits are owner, user, group and others, so 0x7755
    // lets group and others read and enter the folder.
    QVERIFY(QFile::setPermissions(folder, QFileDevice::Permissions(0x7755)));
    DBusNotifier notifier(m_bus.connection(), m_opener, m_clock, siteBase, folder, {},
                          [this](const QString &line) { m_lines.append(line); });
    // The constructor has to tighten a folder that already exists, not just create new ones
    // properly: 0x7000 leaves full access for the owner and none for group and others. The user
    // digit is masked out because it describes whoever runs the test.
    QCOMPARE(QFile::permissions(folder) & ~userPermissions, QFileDevice::Permissions(0x7000));

    notifier.send(QStringLiteral("Energy"), QStringLiteral("Full"), NotificationType::energy);
    notifier.scheduleNotification(QStringLiteral("T"), QStringLiteral("B"),
                                  NotificationType::travelApproaching, m_clock.now().addSecs(60),
                                  QStringLiteral("travel_1min_alert"));
    // The record of delivered notifications gets its entry once the server has answered, so the
    // files are looked at after that and not straight after send.
    QTRY_COMPARE(notifier.delivered().entries().size(), 1);
    for (const QString &name :
         {QStringLiteral("notifications.json"), QStringLiteral("pending-alerts.json")}) {
        const QString path = folder + QLatin1Char('/') + name;
        QVERIFY2(QFile::exists(path), qPrintable(path));
        // 0x6000 is read and write for the owner alone; unlike the folder, a file needs no execute
        // bit.
        QCOMPARE(QFile::permissions(path) & ~userPermissions, QFileDevice::Permissions(0x6000));
    }
}

void TestNotifier::actionsOnAShownNotification_data() {
    QTest::addColumn<NotificationType>("type");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QList<QUrl>>("opened");
    QTest::addColumn<QStringList>("pending");
    // The pending column holds identifiers made of snooze_ and the name of the type, so there is
    // one snooze per type and not one per notification.
    QTest::newRow("snooze a bar") << NotificationType::energy << QStringLiteral("snooze")
                                  << QList<QUrl>{} << QStringList{QStringLiteral("snooze_energy")};
    QTest::newRow("snooze a cooldown")
        << NotificationType::boosterReady << QStringLiteral("snooze") << QList<QUrl>{}
        << QStringList{QStringLiteral("snooze_boosterReady")};
    QTest::newRow("open a bar") << NotificationType::energy << QStringLiteral("default")
                                << QList<QUrl>{QUrl(QStringLiteral("https://game.test/gym.php"))}
                                << QStringList{};
    // Never offered on a landing; a server sending it anyway gets the page, not a snooze.
    QTest::newRow("snooze where none was offered")
        << NotificationType::landed << QStringLiteral("snooze")
        << QList<QUrl>{QUrl(QStringLiteral("https://game.test/page.php?sid=ItemMarket"))}
        << QStringList{};
}

void TestNotifier::actionsOnAShownNotification() {
    QFETCH(NotificationType, type);
    QFETCH(QString, action);
    QFETCH(QList<QUrl>, opened);
    QFETCH(QStringList, pending);
    useServer(QStringLiteral("actions body"));
    auto notifier = makeNotifier();
    notifier->send(QStringLiteral("Title"), QStringLiteral("Body"), type);
    QTRY_COMPARE(notifier->delivered().entries().size(), 1);

    QVERIFY(m_bus.emitServerSignal(QStringLiteral("ActionInvoked"), QStringLiteral("us"),
                                   {uint(1), action}));
    // A later click on nothing of ours: once it is through, the action before it was handled.
    QVERIFY(m_bus.emitServerSignal(QStringLiteral("ActionInvoked"), QStringLiteral("us"),
                                   {uint(99), QStringLiteral("default")}));
    // Needed for the snooze rows: there the expected list of pages is empty, so the comparison
    // below would pass at once, before a wrongly opened page had a chance to appear.
    settle(*notifier);
    QTRY_COMPARE(m_opener.opened, opened);
    QStringList left;
    for (const PendingAlert &alert : notifier->scheduler().pending())
        left.append(alert.identifier);
    // Snoozing and opening exclude each other: each row expects either one page and nothing
    // pending, or one pending alert and no page.
    QCOMPARE(left, pending);
}

void TestNotifier::snoozedNotificationComesBackAfterTenMinutes() {
    useServer(QStringLiteral("actions body"));
    auto notifier = makeNotifier();
    notifier->send(QStringLiteral("Energy 100%! ⚡️"),
                   QStringLiteral("Energy is now at 150/150"), NotificationType::energy);
    QTRY_COMPARE(notifier->delivered().entries().size(), 1);
    // Not required by the send itself, but it makes sure that the log compared below starts with
    // the snooze.
    m_lines.clear();

    QVERIFY(m_bus.emitServerSignal(QStringLiteral("ActionInvoked"), QStringLiteral("us"),
                                   {uint(1), QStringLiteral("snooze")}));
    // The snoozed one leaves the screen at once.
    QTRY_COMPARE(m_bus.methodCalls(QStringLiteral("CloseNotification")).size(), 1);
    QCOMPARE(m_bus.methodCalls(QStringLiteral("CloseNotification")).constFirst().at(0).toUInt(),
             1u);
    // A snooze goes through the same scheduling as a travel alert and so writes the same kind of
    // line. Ten minutes after 05:38:00 is 05:48:00.
    QCOMPARE(m_lines, QStringList{QStringLiteral("Scheduled notification 'snooze_energy' for "
                                                 "2026-12-20 05:48:00 +0000")});
    QVERIFY(m_opener.opened.isEmpty());

    // One second short of the 600 s: the count must stay at the one original notification, and the
    // single second added below brings the second.
    m_clock.advance(599);
    notifier->replanAlerts();
    settle(*notifier);
    QCOMPARE(m_bus.methodCalls(QStringLiteral("Notify")).size(), 1);

    m_clock.advance(1);
    notifier->replanAlerts();
    QTRY_COMPARE(m_bus.methodCalls(QStringLiteral("Notify")).size(), 2);
    // What comes back must be the original title, body and type, so the snoozed alert has to carry
    // all three and not just the moment.
    const QVariantList again = lastNotify();
    QCOMPARE(again.at(3).toString(), QStringLiteral("Energy 100%! ⚡️"));
    QCOMPARE(again.at(4).toString(), QStringLiteral("Energy is now at 150/150"));
    QCOMPARE(again.at(6).toMap().value(QStringLiteral("category")).toString(),
             QStringLiteral("x-quillmere.energy"));
    // It can be snoozed again.
    QVERIFY(again.at(5).toStringList().contains(QStringLiteral("snooze")));
}

void TestNotifier::snoozedNotificationSurvivesRestart() {
    useServer(QStringLiteral("actions body"));
    auto notifier = makeNotifier();
    notifier->send(QStringLiteral("Drug Ready! 💊"), QStringLiteral("Drug cooldown has ended"),
                   NotificationType::drugReady);
    QTRY_COMPARE(notifier->delivered().entries().size(), 1);
    QVERIFY(m_bus.emitServerSignal(QStringLiteral("ActionInvoked"), QStringLiteral("us"),
                                   {uint(1), QStringLiteral("snooze")}));
    // Waits until the snooze has been taken in; the signal sent above is handled later by the
    // event loop, and destroying the notifier before that would leave nothing to restore.
    QTRY_COMPARE(notifier->scheduler().pending().size(), 1);
    notifier.reset();

    m_clock.advance(300);
    notifier = makeNotifier();
    // 300 s before and 300 s after the restart make the ten minutes. Had the snooze started over
    // on loading, it would be due 300 s later and the wait below would fail.
    m_clock.advance(300);
    notifier->replanAlerts();
    QTRY_COMPARE(m_bus.methodCalls(QStringLiteral("Notify")).size(), 2);
    QCOMPARE(lastNotify().at(3).toString(), QStringLiteral("Drug Ready! 💊"));
}

void TestNotifier::withdrawnSnoozeStaysAway() {
    useServer(QStringLiteral("actions body"));
    auto notifier = makeNotifier();
    notifier->send(QStringLiteral("Nerve 100%! 💪"), QStringLiteral("Nerve is now at 50/50"),
                   NotificationType::nerve);
    QTRY_COMPARE(notifier->delivered().entries().size(), 1);
    QVERIFY(m_bus.emitServerSignal(QStringLiteral("ActionInvoked"), QStringLiteral("us"),
                                   {uint(1), QStringLiteral("snooze")}));
    QTRY_COMPARE(notifier->scheduler().pending().size(), 1);

    // The state layer saw the nerve spent.
    notifier->withdrawNotifications({snoozeIdentifier(NotificationType::nerve)});
    QVERIFY(notifier->scheduler().pending().isEmpty());
    // Moves to the very moment the snooze was due, where an alert that had been kept would be
    // raised.
    m_clock.advance(600);
    notifier->replanAlerts();
    settle(*notifier);
    QCOMPARE(m_bus.methodCalls(QStringLiteral("Notify")).size(), 1);

    // Nor after a restart.
    notifier.reset();
    notifier = makeNotifier();
    QVERIFY(notifier->scheduler().pending().isEmpty());
}

// Provides main with a QCoreApplication and no GUI, which is enough for the event loop that D-Bus
// and the waiting macros need. The two tests defined below it still run, as the slots are found
// through the class declaration.
QTEST_GUILESS_MAIN(TestNotifier)

void TestNotifier::everyNotificationIsAnnouncedWithItsPage() {
    useServer(QStringLiteral("actions body"));
    auto notifier = makeNotifier();
    // The signal carries title, body, type and page, at positions 0 to 3 of a recorded emission.
    QSignalSpy raised(notifier.get(), &DBusNotifier::raised);
    notifier->send(QStringLiteral("Energy Full!"), QStringLiteral("150/150"),
                   NotificationType::energy);
    const QUrl own(QStringLiteral("https://www.torn.com/imarket.php#/p=shop&step=shop&type=206"));
    // Unlike send, which derives the page from the type, this call brings its own address, and the
    // signal must hand on that one unchanged.
    notifier->sendOpening(QStringLiteral("Price Alert: Xanax"), QStringLiteral("$800K"),
                          NotificationType::priceAlert, own);
    notifier->scheduleNotification(QStringLiteral("Landing soon"), QStringLiteral("1 minute"),
                                   NotificationType::travelApproaching, m_clock.now().addSecs(60),
                                   QStringLiteral("travel_1min_alert"));
    m_clock.advance(60);
    notifier->scheduler().checkDue();
    // Expects the immediate, the self-addressed and the scheduled notification in the order they
    // were made, since the checks below pick them by position.
    QTRY_COMPARE(raised.size(), 3);
    QCOMPARE(raised.at(0).at(0).toString(), QStringLiteral("Energy Full!"));
    QCOMPARE(raised.at(0).at(1).toString(), QStringLiteral("150/150"));
    QCOMPARE(raised.at(0).at(3).toUrl(),
             pageForNotificationType(NotificationType::energy, siteBase));
    QCOMPARE(raised.at(1).at(3).toUrl(), own);
    QCOMPARE(raised.at(2).at(0).toString(), QStringLiteral("Landing soon"));
    QVERIFY(raised.at(2).at(2).value<NotificationType>() == NotificationType::travelApproaching);
}

// What the app raised is told at the moment it is raised, not once the server answered: with no
// server at all, and before a slow one has said anything.
void TestNotifier::everyAlertIsToldAsItIsRaised() {
    m_bus.stopNotificationServer();
    auto notifier = makeNotifier();
    QSignalSpy decided(notifier.get(), &DBusNotifier::alertDecided);
    QSignalSpy raised(notifier.get(), &DBusNotifier::raised);
    notifier->send(QStringLiteral("Energy Full!"), QStringLiteral("150/150"),
                   NotificationType::energy);
    QCOMPARE(decided.size(), 1);
    // The contrast between the two signals: alertDecided has come by the time send returns, while
    // raised has not, with no server there to answer.
    QCOMPARE(raised.size(), 0);
    const QUrl own(QStringLiteral("https://www.torn.com/imarket.php#/p=shop&step=shop&type=206"));
    notifier->sendOpening(QStringLiteral("Price Alert: Xanax"), QStringLiteral("$800K"),
                          NotificationType::priceAlert, own);
    QCOMPARE(decided.size(), 2);
    notifier->scheduleNotification(QStringLiteral("Landing soon"), QStringLiteral("1 minute"),
                                   NotificationType::travelApproaching, m_clock.now().addSecs(60),
                                   QStringLiteral("travel_1min_alert"));
    // Scheduling is not yet raising. The count stays at two until the alert's moment comes and
    // goes up to three inside checkDue, without the event loop running in between.
    QCOMPARE(decided.size(), 2);
    m_clock.advance(60);
    notifier->scheduler().checkDue();
    QCOMPARE(decided.size(), 3);

    QCOMPARE(decided.at(0).at(0).toString(), QStringLiteral("Energy Full!"));
    QCOMPARE(decided.at(0).at(1).toString(), QStringLiteral("150/150"));
    QCOMPARE(decided.at(0).at(3).toUrl(),
             pageForNotificationType(NotificationType::energy, siteBase));
    QCOMPARE(decided.at(1).at(3).toUrl(), own);
    QCOMPARE(decided.at(2).at(0).toString(), QStringLiteral("Landing soon"));
    QVERIFY(decided.at(2).at(2).value<NotificationType>() == NotificationType::travelApproaching);
    // A scheduled alert brings no address of its own, so the page has to be worked out from its
    // type just as for send.
    QCOMPARE(decided.at(2).at(3).toUrl(),
             pageForNotificationType(NotificationType::travelApproaching, siteBase));
    // Each still goes on its way to the (missing) server.
    QTRY_COMPARE(m_lines.filter(QStringLiteral("Notification error: ")).size(), 3);
}

#include "tst_notifier.moc"
