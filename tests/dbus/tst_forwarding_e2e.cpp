// Forwarding end to end: notifications raised through the real notifier (against the recording
// notification server) reach a loopback ntfy-like server only while a fake logind says the
// session is locked.
#include "core/api/qtwebposter.h"
#include "core/forward/alertforwarder.h"
#include "platform/notify/dbusnotifier.h"
#include "platform/session/screenlockwatcher.h"
#include "support/dbussandbox.h"
#include "support/fakeclock.h"
#include "support/fakelogind.h"
#include "support/loopbackserver.h"
#include "support/recordingservices.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace quillmere;
using namespace quillmere::fakelogind;
using namespace std::chrono_literals;

class TestForwardingEndToEnd : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void onlyLockedSessionsForward() {
        DBusSandbox sandbox;
        QString error;
        QVERIFY2(sandbox.start(&error), qPrintable(error));
        QVERIFY2(sandbox.startNotificationServer(QStringLiteral("actions body"), &error),
                 qPrintable(error));
        qputenv("XDG_SESSION_ID", "c7");
        FakeDesktop desktop(QStringLiteral("fake-logind-e2e"));
        QVERIFY(desktop.offerLogind());

        FakeClock clock;
        CapturingUrlOpener opener;
        QTemporaryDir state;
        DBusNotifier notifier(sandbox.connection(), opener, clock,
                              TornSite(QUrl(QStringLiteral("https://game.test/"))), state.path(),
                              {}, [](const QString &) {});
        LoopbackServer phone;
        phone.setReply(QStringLiteral("/"), LoopbackReply::json("{}"));
        QtWebPoster poster(2s);
        AlertForwarder forwarder(poster, clock, AlertForwarder::Timing{20ms, 20ms});
        forwarder.setTarget(ForwardTarget{ForwardKind::ntfy, phone.url(QStringLiteral("me"))});
        const QDBusConnection session = QDBusConnection::sessionBus();
        ScreenLockWatcher lock(session, session);
        QSignalSpy ready(&lock, &ScreenLockWatcher::ready);
        QVERIFY(ready.wait(5000));
        // The wiring of the app.
        connect(&notifier, &DBusNotifier::raised, &forwarder,
                [&forwarder](const QString &title, const QString &body, NotificationType type,
                             const QUrl &page) {
                    forwarder.alertRaised({title, body, type, page});
                });
        connect(&lock, &ScreenLockWatcher::lockedChanged, &forwarder,
                &AlertForwarder::setScreenLocked);

        QSignalSpy delivered(&forwarder, &AlertForwarder::delivered);
        notifier.send(QStringLiteral("Nerve Full!"), QStringLiteral("60/60"),
                      NotificationType::nerve);
        QTRY_COMPARE(sandbox.methodCalls(QStringLiteral("Notify")).size(), 1);

        QSignalSpy changed(&lock, &ScreenLockWatcher::lockedChanged);
        desktop.setLockedHint(true);
        QVERIFY(changed.wait(5000));
        notifier.send(QStringLiteral("Energy Full!"), QStringLiteral("150/150"),
                      NotificationType::energy);
        QVERIFY(delivered.wait(5000));
        QTRY_COMPARE(sandbox.methodCalls(QStringLiteral("Notify")).size(), 2);
        // Only the alert raised while locked went out, with the page it opens.
        QCOMPARE(phone.requests().size(), 1);
        const QJsonObject sent = QJsonDocument::fromJson(phone.requests().first().body).object();
        QCOMPARE(sent.value(u"title").toString(), QStringLiteral("Energy Full!"));
        QCOMPARE(sent.value(u"message").toString(), QStringLiteral("150/150"));
        QVERIFY(sent.value(u"click").toString().startsWith(QStringLiteral("https://game.test/")));
        qunsetenv("XDG_SESSION_ID");
    }
};

QTEST_GUILESS_MAIN(TestForwardingEndToEnd)
#include "tst_forwarding_e2e.moc"
