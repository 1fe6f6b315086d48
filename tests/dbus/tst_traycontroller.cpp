// The tray label as a panel sees it: a state object fed by a loopback server drives our
// StatusNotifierItem, read back over a private bus with a recording watcher standing in for the
// panel.
#include "app/traycontroller.h"
#include "core/state/menubarlabel.h"
#include "core/state/recentalerts.h"
#include "platform/tray/statusnotifieritem.h"
#include "support/appstateharness.h"
#include "support/dbussandbox.h"
#include "support/recordingwatcher.h"

#include <QAction>
#include <QApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QLocale>
#include <QMenu>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>

using namespace quillmere;

namespace {

// Builds the "user/" reply for a flight to Mexico. landing is in epoch seconds and timeLeft in
// seconds, and they are passed separately, so a caller must keep them in step: now + 754 goes with
// 754, and now with 0 for a flight that has landed. Departure is set 1560 seconds, 26 minutes,
// before landing.
QByteArray travelReply(qint64 landing, qint64 timeLeft) {
    return QStringLiteral(R"({"name":"Flyer","player_id":7,
        "energy":{"current":150,"maximum":150},"nerve":{"current":1,"maximum":50},
        "happy":{"current":1,"maximum":5000},"life":{"current":100,"maximum":100},
        "travel":{"destination":"Mexico","timestamp":%1,"departed":%2,"time_left":%3}})")
        .arg(landing)
        .arg(landing - 1560)
        .arg(timeLeft)
        .toUtf8();
}

// Reads one property of the item from the panel's side of the bus, where item.label() would read
// the object directly. A failed read returns a marker in angle brackets and not an empty string,
// because tests compare with an empty label and a lost reply must not pass for one.
QString busProperty(const QDBusConnection &bus, const QString &service, const QString &name) {
    QDBusMessage get = QDBusMessage::createMethodCall(
        service, QStringLiteral("/StatusNotifierItem"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.kde.StatusNotifierItem") << name;
    // The item answers on this thread, so the call must not block its event loop.
    QDBusPendingCall pending = bus.asyncCall(get, 2000);
    // The spy must exist before the check below, and the wait is skipped when the reply is already
    // in. The 3000 ms wait outlasts the call's 2000 ms timeout, so a silent item normally ends as
    // an error reply, "<no reply>", and not as "<timed out>".
    QDBusPendingCallWatcher watcher(pending);
    QSignalSpy finished(&watcher, &QDBusPendingCallWatcher::finished);
    if (!pending.isFinished() && !finished.wait(3000))
        return QStringLiteral("<timed out>");
    const QDBusMessage reply = pending.reply();
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return QStringLiteral("<no reply>");
    // Properties.Get wraps its value in a D-Bus variant, so the text has to be unwrapped twice.
    return reply.arguments().first().value<QDBusVariant>().variant().toString();
}

QString busLabel(const QDBusConnection &bus, const QString &service) {
    return busProperty(bus, service, QStringLiteral("XAyatanaLabel"));
}

// The text a screen reader would get for the icon, read over the bus like the label.
QString spokenOnBus(const QDBusConnection &bus, const QString &service) {
    return busProperty(bus, service, QStringLiteral("IconAccessibleDesc"));
}

// Counts the item's change signals as a panel receives them.
class ItemSignals : public QObject {
    Q_OBJECT
public:
    QStringList labels;
    int toolTips = 0;
    int icons = 0;
public Q_SLOTS:
    // The slot has to take both strings, since the SLOT signature named in bus.connect() is
    // matched against the arguments of XAyatanaNewLabel. The second one is not recorded.
    void onLabel(const QString &label, const QString &) { labels.append(label); }
    void onToolTip() { ++toolTips; }
    void onIcon() { ++icons; }
};

} // namespace

// Which of the controller's request signals fired.
struct Spies {
    // Spies count from construction onwards, so make them after the controller and before the
    // click under test.
    explicit Spies(TrayController &tray)
        : open(&tray, &TrayController::openPanelRequested)
        , recent(&tray, &TrayController::recentAlertsRequested)
        , refresh(&tray, &TrayController::refreshRequested)
        , settings(&tray, &TrayController::settingsRequested)
        , quit(&tray, &TrayController::quitRequested) {}
    // The order here must match the names in only(), as tests compare the two lists position by
    // position. The casts are there because size() can be wider than int and a braced list does
    // not accept narrowing.
    QList<int> counts() const {
        return {int(open.size()), int(recent.size()), int(refresh.size()), int(settings.size()),
                int(quit.size())};
    }
    // The counts expected when one signal fired once and the others stayed silent: "refresh" gives
    // {0, 0, 1, 0, 0}. The name must be one of the five below, since indexOf() gives -1 for
    // anything else and that is used as an index.
    static QList<int> only(const QString &name) {
        const QStringList names{QStringLiteral("open"), QStringLiteral("recent"),
                                QStringLiteral("refresh"), QStringLiteral("settings"),
                                QStringLiteral("quit")};
        QList<int> expected(5, 0);
        expected[names.indexOf(name)] = 1;
        return expected;
    }
    QSignalSpy open;
    QSignalSpy recent;
    QSignalSpy refresh;
    QSignalSpy settings;
    QSignalSpy quit;
};

// Tests share no members: each one builds its state, item and controller as locals. The controller
// is declared after the state and the item or icon it is given, so it is destroyed before them;
// keep that order when adding a test.
class TestTrayController : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void classicMenuOffersTheEntries_data();
    void classicMenuOffersTheEntries();
    void busMenuClicksReachTheApp_data();
    void busMenuClicksReachTheApp();
    void signalsOnlyForChangedText();
    void contextMenuCallShowsTheMenu();

    // Follows one flight from no data through the countdown to landing, checking the item's own
    // values and what a panel reads over the bus. The clock moves only where the test or the
    // harness moves it, so the countdown texts are exact.
    void labelFollowsTheFlight() {
        DBusSandbox sandbox;
        QString error;
        QVERIFY2(sandbox.start(&error), qPrintable(error));
        WatcherHost watcher(sandbox.address(), true);
        // The watcher takes its place on the bus before the item is made, so the item finds a
        // panel to register with.
        QVERIFY(watcher.appear());

        AppStateHarness h;
        const qint64 now = h.clock.now().toSecsSinceEpoch();
        // Queued replies are used up in order, one for each refresh: first in flight with 754
        // seconds left, which is 12:34, then landed.
        h.server.enqueueReply(QStringLiteral("user/"),
                              LoopbackReply::json(travelReply(now + 754, 754)));
        h.server.enqueueReply(QStringLiteral("user/"), LoopbackReply::json(travelReply(now, 0)));
        AppState &state = h.makeState();

        StatusNotifierItem item(sandbox.connection());
        TrayController tray(state, &item, nullptr);
        QTRY_VERIFY(item.isRegistered());
        QCOMPARE(watcher.registrations().size(), 1);
        // Before any data: the plain bolt and no label.
        QCOMPARE(tray.iconSymbol(), QStringLiteral("bolt"));
        QCOMPARE(item.label(), QString());
        QCOMPARE(spokenOnBus(watcher.connection(), item.serviceName()),
                 QStringLiteral("Quillmere"));

        QVERIFY(h.refresh());
        // The icon is the plane: beside it, the label has the flag and the countdown only.
        const QString flying = QStringLiteral("🇲🇽12:34");
        QTRY_COMPARE(item.label(), flying);
        QCOMPARE(state.menuBarContent().text, QStringLiteral("✈️🇲🇽12:34"));
        QCOMPARE(tray.iconSymbol(), QStringLiteral("airplane"));
        QCOMPARE(item.toolTip().title, QStringLiteral("Flying to Mexico"));
        QCOMPARE(item.toolTip().description, landsAtText(now + 754, QLocale()));
        QCOMPARE(busLabel(watcher.connection(), item.serviceName()), flying);
        // 754 seconds hold 12 whole minutes; the 34 seconds left over are not spoken.
        QCOMPARE(spokenOnBus(watcher.connection(), item.serviceName()),
                 QStringLiteral("Flying to Mexico, 12 minutes left"));

        // The countdown ticks from the fetch time; the spoken form by the minute.
        h.clock.advance(4);
        h.tick.fire();
        // 754 - 4 is 750 seconds, 12:30. No refresh happened in between: the tick alone redraws
        // the label.
        QCOMPARE(item.label(), QStringLiteral("🇲🇽12:30"));
        h.clock.advance(31);
        h.tick.fire();
        // 750 - 31 is 719 seconds, 11:59. The step crosses a minute boundary, so the spoken text
        // below has to change as well.
        QCOMPARE(item.label(), QStringLiteral("🇲🇽11:59"));
        QCOMPARE(spokenOnBus(watcher.connection(), item.serviceName()),
                 QStringLiteral("Flying to Mexico, 11 minutes left"));

        // Landed abroad: the globe, and the label is gone.
        h.clock.advance(719);
        QVERIFY(h.refresh());
        QTRY_COMPARE(item.label(), QString());
        QCOMPARE(tray.iconSymbol(), QStringLiteral("globe"));
        QCOMPARE(busLabel(watcher.connection(), item.serviceName()), QString());
        // With no countdown to read out, the description falls back to the application's name, as
        // it was before any data.
        QCOMPARE(spokenOnBus(watcher.connection(), item.serviceName()),
                 QStringLiteral("Quillmere"));
    }

    // Every tray shows the same summary on hover, the error included; the classic icon, which has
    // no label, also carries the countdown.
    void toolTipsCarryTheError() {
        DBusSandbox sandbox;
        QString error;
        QVERIFY2(sandbox.start(&error), qPrintable(error));
        AppStateHarness h;
        const qint64 now = h.clock.now().toSecsSinceEpoch();
        h.server.enqueueReply(QStringLiteral("user/"),
                              LoopbackReply::json(travelReply(now + 754, 754)));
        h.server.enqueueReply(QStringLiteral("user/"), LoopbackReply::json("{}", 500));
        AppState &state = h.makeState();
        StatusNotifierItem item(sandbox.connection());
        QSystemTrayIcon classic;
        // Both kinds of tray hang on one controller here, so one state change can be checked in
        // the two tooltips side by side.
        TrayController tray(state, &item, &classic);

        QVERIFY(h.refresh());
        // The expected landing line comes from landsAtText with the default locale, so the test
        // does not fix one time format.
        const QString landsAt = landsAtText(now + 754, QLocale());
        QTRY_COMPARE(item.toolTip().description, landsAt);
        // The classic tooltip is one string: the countdown line, then the title and description
        // that the item holds as separate fields.
        QCOMPARE(classic.toolTip(),
                 QStringLiteral("✈️🇲🇽12:34\nFlying to Mexico\n") + landsAt);

        QVERIFY(h.refresh());
        QCOMPARE(state.errorMsg().value_or(QString()), QStringLiteral("HTTP Error: 500"));
        // The flight from the earlier reply stays and the error is added as a further line, so a
        // failed poll does not wipe what is known.
        QTRY_COMPARE(item.toolTip().description,
                     landsAt + QStringLiteral("\nError: HTTP Error: 500"));
        QCOMPARE(item.toolTip().title, QStringLiteral("Flying to Mexico"));
        QCOMPARE(classic.toolTip(), QStringLiteral("✈️🇲🇽12:34\nFlying to Mexico\n") +
                                        landsAt + QStringLiteral("\nError: HTTP Error: 500"));
        // The classic tooltip follows the countdown (the failed poll came five seconds after
        // the first); the summary in it stays.
        h.clock.advance(1);
        h.tick.fire();
        // 754 - 5 - 1 is 748 seconds, 12:28. Start and end are checked separately, which leaves
        // the landing line between them out of the comparison.
        QVERIFY(classic.toolTip().startsWith(
            QStringLiteral("✈️🇲🇽12:28\nFlying to Mexico\n")));
        QVERIFY(classic.toolTip().endsWith(QStringLiteral("\nError: HTTP Error: 500")));
    }

    // The newest alert closes every tray's tooltip, with how long ago it came as of the last
    // reply or alert.
    void toolTipEndsWithTheLastAlert() {
        DBusSandbox sandbox;
        QString error;
        QVERIFY2(sandbox.start(&error), qPrintable(error));
        AppStateHarness h;
        const qint64 now = h.clock.now().toSecsSinceEpoch();
        // Unlike the queued replies elsewhere, this one serves both refreshes below. The landing
        // time is the same in both, so landsAt stays valid to the end.
        h.server.setReply(QStringLiteral("user/"),
                          LoopbackReply::json(travelReply(now + 3600, 3600)));
        AppState &state = h.makeState();
        StatusNotifierItem item(sandbox.connection());
        QSystemTrayIcon classic;
        TrayController tray(state, &item, &classic);
        RecentAlerts recent(h.clock, h.dir.filePath(QStringLiteral("recent-alerts.json")));
        // Alerts reach the tooltips through this call. It takes the harness clock too, so the age
        // of an alert follows the test's time.
        tray.followRecentAlerts(recent, h.clock);
        QVERIFY(h.refresh());
        const QString landsAt = landsAtText(now + 3600, QLocale());
        QTRY_COMPARE(item.toolTip().description, landsAt);

        recent.record(QStringLiteral("Energy 100%! ⚡️"), QStringLiteral("Your energy is full"),
                      NotificationType::energy, QUrl());
        // Compared without waiting: recording an alert has to update the tooltip before record()
        // returns.
        QCOMPARE(item.toolTip().description,
                 landsAt + QStringLiteral("\nLast alert: Energy 100%! ⚡️, just now"));
        QVERIFY(classic.toolTip().endsWith(
            QStringLiteral("\nLast alert: Energy 100%! ⚡️, just now")));

        // Three seconds past five minutes reads as "5m ago". The refresh is needed as well,
        // because moving the clock does not by itself rewrite the tooltip.
        h.clock.advance(5 * 60 + 3);
        QVERIFY(h.refresh());
        QTRY_COMPARE(item.toolTip().description,
                     landsAt + QStringLiteral("\nLast alert: Energy 100%! ⚡️, 5m ago"));
        recent.clear();
        QCOMPARE(item.toolTip().description, landsAt);
    }

    // With no flight known, a failed refresh turns the icon into the warning triangle. While
    // flying the plane stays, which is why signalsOnlyForChangedText expects no extra icon change
    // for its 502.
    void errorShowsTheWarningSymbol() {
        AppStateHarness h;
        h.server.setReply(QStringLiteral("user/"), LoopbackReply::json("{}", 502));
        AppState &state = h.makeState();
        DBusSandbox sandbox;
        QString error;
        QVERIFY2(sandbox.start(&error), qPrintable(error));
        StatusNotifierItem item(sandbox.connection());
        TrayController tray(state, &item, nullptr);
        QVERIFY(h.refresh());
        QTRY_COMPARE(tray.iconSymbol(), QStringLiteral("exclamationmark.triangle.fill"));
        // The symbol name is internal to the app; a panel needs an image, so the item must also
        // have pixmaps for it.
        QVERIFY(!item.iconPixmaps().isEmpty());
    }
};

// Qt Test runs classicMenuOffersTheEntries once for each row. label has to equal the action's text
// exactly, with the single "…" character, and signal is a name that Spies::only() knows.
void TestTrayController::classicMenuOffersTheEntries_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("signal");
    QTest::newRow("open") << QStringLiteral("Open Quillmere") << QStringLiteral("open");
    QTest::newRow("recent") << QStringLiteral("Recent Alerts…") << QStringLiteral("recent");
    QTest::newRow("refresh") << QStringLiteral("Refresh Now") << QStringLiteral("refresh");
    QTest::newRow("settings") << QStringLiteral("Settings…") << QStringLiteral("settings");
    QTest::newRow("quit") << QStringLiteral("Quit") << QStringLiteral("quit");
}

// With a classic icon the menu exists as soon as the controller does and is attached to the icon.
// The test checks its order, then triggers one entry and makes sure that no other request signal
// fired with it.
void TestTrayController::classicMenuOffersTheEntries() {
    QFETCH(QString, label);
    QFETCH(QString, signal);

    AppStateHarness h;
    AppState &state = h.makeState();
    QSystemTrayIcon icon;
    TrayController tray(state, nullptr, &icon);
    Spies spies(tray);

    QMenu *menu = tray.contextMenu();
    QVERIFY(menu);
    QCOMPARE(icon.contextMenu(), menu);
    // Separators become "|" so that one comparison covers the texts, their order and where the
    // line falls.
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts.append(action->isSeparator() ? QStringLiteral("|") : action->text());
    QCOMPARE(texts, QStringList({QStringLiteral("Open Quillmere"), QStringLiteral("Recent Alerts…"),
                                 QStringLiteral("Refresh Now"), QStringLiteral("Settings…"),
                                 QStringLiteral("|"), QStringLiteral("Quit")}));

    // A label that matches no action triggers nothing, and the comparison below then fails because
    // the counts are all zero.
    for (QAction *action : menu->actions()) {
        if (action->text() == label)
            action->trigger();
    }
    QCOMPARE(spies.counts(), spies.only(signal));
}

// Ids belong to the entries and do not follow the menu order: Recent Alerts comes second but has
// id 6. Id 4 is the separator and has no row here.
void TestTrayController::busMenuClicksReachTheApp_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("signal");
    QTest::newRow("open") << 1 << QStringLiteral("open");
    QTest::newRow("recent") << 6 << QStringLiteral("recent");
    QTest::newRow("refresh") << 2 << QStringLiteral("refresh");
    QTest::newRow("settings") << 3 << QStringLiteral("settings");
    QTest::newRow("quit") << 5 << QStringLiteral("quit");
}

// Sends the click a panel would send and follows it to the controller's signal. The panel never
// calls appear(), because the click needs a connection to send from and not a registered item.
void TestTrayController::busMenuClicksReachTheApp() {
    QFETCH(int, id);
    QFETCH(QString, signal);

    DBusSandbox sandbox;
    QString error;
    QVERIFY2(sandbox.start(&error), qPrintable(error));
    WatcherHost panel(sandbox.address(), true);
    AppStateHarness h;
    AppState &state = h.makeState();
    StatusNotifierItem item(sandbox.connection());
    TrayController tray(state, &item, nullptr);
    Spies spies(tray);

    QDBusMessage click = QDBusMessage::createMethodCall(
        item.serviceName(), QStringLiteral("/TrayMenu"), QStringLiteral("com.canonical.dbusmenu"),
        QStringLiteral("Event"));
    // Event takes an int, a string, a variant and an unsigned int. The data must be wrapped in
    // QDBusVariant and the timestamp written as 0u, or the call would go out with a different
    // signature.
    click << id << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(QVariant(0)))
          << 0u;
    QDBusPendingCall pending = panel.connection().asyncCall(click, 5000);
    QDBusPendingCallWatcher watcher(pending);
    QSignalSpy finished(&watcher, &QDBusPendingCallWatcher::finished);
    // The spy waits longer than the call's own 5000 ms timeout, so a missing answer shows up as an
    // error reply in the type check below.
    if (!pending.isFinished())
        QVERIFY(finished.wait(6000));
    QCOMPARE(pending.reply().type(), QDBusMessage::ReplyMessage);
    // The reply may arrive before the action has been passed on, so the counts are polled.
    QTRY_COMPARE(spies.counts(), spies.only(signal));
}

// A panel hears about the label, tooltip and icon only when what it would show changes: a
// failed refresh while flying changes only the tooltip, and the same reply again sends nothing.
void TestTrayController::signalsOnlyForChangedText() {
    DBusSandbox sandbox;
    QString error;
    QVERIFY2(sandbox.start(&error), qPrintable(error));
    WatcherHost panel(sandbox.address(), true);
    QVERIFY(panel.appear());

    AppStateHarness h;
    const qint64 now = h.clock.now().toSecsSinceEpoch();
    // Four replies for the four refreshes below: flying, failed, the same flight again, landed.
    h.server.enqueueReply(QStringLiteral("user/"),
                          LoopbackReply::json(travelReply(now + 754, 754)));
    h.server.enqueueReply(QStringLiteral("user/"), LoopbackReply::json("{}", 502));
    h.server.enqueueReply(QStringLiteral("user/"),
                          LoopbackReply::json(travelReply(now + 754, 754)));
    h.server.enqueueReply(QStringLiteral("user/"), LoopbackReply::json(travelReply(now, 0)));
    AppState &state = h.makeState();
    StatusNotifierItem item(sandbox.connection());
    TrayController tray(state, &item, nullptr);
    QTRY_VERIFY(item.isRegistered());

    // Listening starts after the item has registered and shows its bolt, so the starting state is
    // not counted.
    ItemSignals heard;
    QDBusConnection bus = panel.connection();
    const QString path = QStringLiteral("/StatusNotifierItem");
    const QString interface = QStringLiteral("org.kde.StatusNotifierItem");
    // QDBusConnection::connect finds the slot by its signature string, so a change to an
    // ItemSignals slot must be repeated here; a mismatch makes connect() return false.
    QVERIFY(bus.connect(item.serviceName(), path, interface, QStringLiteral("XAyatanaNewLabel"),
                        &heard, SLOT(onLabel(QString, QString))));
    QVERIFY(bus.connect(item.serviceName(), path, interface, QStringLiteral("NewToolTip"), &heard,
                        SLOT(onToolTip())));
    QVERIFY(bus.connect(item.serviceName(), path, interface, QStringLiteral("NewIcon"), &heard,
                        SLOT(onIcon())));
    // The match rules are in place once the bus has answered a later call.
    QVERIFY(bus.interface()->isServiceRegistered(item.serviceName()).value());

    const QString flying = QStringLiteral("🇲🇽12:34");
    // Each refresh comes five seconds after the last: the label moves by the time that passed,
    // never by a signal of its own for each reply.
    const QString tenSecondsLater = QStringLiteral("🇲🇽12:24");
    QVERIFY(h.refresh()); // take-off
    QTRY_COMPARE(item.label(), flying);
    QVERIFY(h.refresh()); // 502 while flying: the label still counts down
    QCOMPARE(state.errorMsg().value_or(QString()), QStringLiteral("HTTP Error: 502"));
    QVERIFY(h.refresh()); // the same flight again
    QTRY_COMPARE(item.label(), tenSecondsLater);
    // Two ticks take the label from 12:24 to 12:23 and 12:22, each with a signal of its own.
    for (int second = 0; second < 2; ++second) {
        h.clock.advance(1);
        h.tick.fire();
    }
    QVERIFY(h.refresh()); // landed abroad

    // The empty label after landing is the last one expected. D-Bus keeps the order of messages
    // from one sender, so once it is in, the earlier label signals are too.
    QTRY_VERIFY(!heard.labels.isEmpty() && heard.labels.constLast().isEmpty());
    // 12:29 is missing on purpose: five seconds pass before the failed refresh, but that refresh
    // sends no label signal.
    QCOMPARE(heard.labels, QStringList({flying, tenSecondsLater, QStringLiteral("🇲🇽12:23"),
                                        QStringLiteral("🇲🇽12:22"), QString()}));
    // The tooltip changes at take-off, with the error and its end, and at landing; never with
    // the ticking label.
    QCOMPARE(heard.toolTips, 4);
    // bolt, then the plane, then the globe.
    QCOMPARE(heard.icons, 2);
}

// Hosts that do not draw our exported menu call ContextMenu and expect us to show one.
void TestTrayController::contextMenuCallShowsTheMenu() {
    DBusSandbox sandbox;
    QString error;
    QVERIFY2(sandbox.start(&error), qPrintable(error));
    WatcherHost panel(sandbox.address(), true);
    AppStateHarness h;
    AppState &state = h.makeState();
    StatusNotifierItem item(sandbox.connection());
    TrayController tray(state, &item, nullptr);
    // Built on the first request only: most panels draw the exported menu themselves.
    QVERIFY(!tray.contextMenu());

    QDBusMessage call = QDBusMessage::createMethodCall(
        item.serviceName(), QStringLiteral("/StatusNotifierItem"),
        QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("ContextMenu"));
    // The arguments are the x and y position on the screen at which the host wants the menu.
    call << 200 << 10;
    QDBusPendingCall pending = panel.connection().asyncCall(call, 5000);
    QDBusPendingCallWatcher watcher(pending);
    QSignalSpy finished(&watcher, &QDBusPendingCallWatcher::finished);
    if (!pending.isFinished())
        QVERIFY(finished.wait(6000));
    QCOMPARE(pending.reply().type(), QDBusMessage::ReplyMessage);
    // The reply is checked first because contextMenu() was null until the request was handled, and
    // this line dereferences it.
    QTRY_VERIFY(tray.contextMenu()->isVisible());
    // The separator counts as an entry and as an action, so the sizes can be compared directly.
    QCOMPARE(tray.contextMenu()->actions().size(), TrayMenu::entries().size());
    tray.contextMenu()->hide();
}

// QMenu and QSystemTrayIcon need a QApplication, which this macro creates. The moc include after
// it is required because classes with Q_OBJECT are defined in this .cpp file.
QTEST_MAIN(TestTrayController)
#include "tst_traycontroller.moc"
