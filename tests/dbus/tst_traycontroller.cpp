// The tray label as a panel sees it: a state object fed by a loopback server drives our
// StatusNotifierItem, read back over a private bus with a recording watcher standing in for the
// panel.
#include "app/traycontroller.h"
#include "platform/tray/statusnotifieritem.h"
#include "support/appstateharness.h"
#include "support/dbussandbox.h"
#include "support/recordingwatcher.h"

#include <QApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QSignalSpy>
#include <QTest>

using namespace quillmere;

namespace {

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

QString busLabel(const QDBusConnection &bus, const QString &service) {
    QDBusMessage get = QDBusMessage::createMethodCall(
        service, QStringLiteral("/StatusNotifierItem"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("XAyatanaLabel");
    // The item answers on this thread, so the call must not block its event loop.
    QDBusPendingCall pending = bus.asyncCall(get, 2000);
    QDBusPendingCallWatcher watcher(pending);
    QSignalSpy finished(&watcher, &QDBusPendingCallWatcher::finished);
    if (!pending.isFinished() && !finished.wait(3000))
        return QStringLiteral("<timed out>");
    const QDBusMessage reply = pending.reply();
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return QStringLiteral("<no reply>");
    return reply.arguments().first().value<QDBusVariant>().variant().toString();
}

} // namespace

class TestTrayController : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void labelFollowsTheFlight() {
        DBusSandbox sandbox;
        QString error;
        QVERIFY2(sandbox.start(&error), qPrintable(error));
        WatcherHost watcher(sandbox.address(), true);
        QVERIFY(watcher.appear());

        AppStateHarness h;
        const qint64 now = h.clock.now().toSecsSinceEpoch();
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

        QVERIFY(h.refresh());
        const QString flying = QStringLiteral("✈️🇲🇽12:34");
        QCOMPARE(item.label(), flying);
        QCOMPARE(tray.iconSymbol(), QStringLiteral("airplane"));
        QCOMPARE(item.toolTip().title, flying);
        QCOMPARE(busLabel(watcher.connection(), item.serviceName()), flying);

        // The countdown ticks from the fetch time.
        h.clock.advance(4);
        h.tick.fire();
        QCOMPARE(item.label(), QStringLiteral("✈️🇲🇽12:30"));

        // Landed abroad: the globe, and the label is gone.
        h.clock.advance(750);
        QVERIFY(h.refresh());
        QCOMPARE(item.label(), QString());
        QCOMPARE(tray.iconSymbol(), QStringLiteral("globe"));
        QCOMPARE(busLabel(watcher.connection(), item.serviceName()), QString());
    }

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
        QCOMPARE(tray.iconSymbol(), QStringLiteral("exclamationmark.triangle.fill"));
        QVERIFY(!item.iconPixmaps().isEmpty());
    }
};

QTEST_MAIN(TestTrayController)
#include "tst_traycontroller.moc"
