// NetworkManager's state on a private bus: read at start, followed through its signals and
// forgotten when it leaves; look-alike senders and a missing NetworkManager change nothing.
#include "platform/network/networkmanagerwatcher.h"

#include "support/dbussandbox.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>
#include <QVariantMap>

#include <memory>

using namespace quillmere;

namespace {

const QString nmService = QStringLiteral("org.freedesktop.NetworkManager");
const QString nmPath = QStringLiteral("/org/freedesktop/NetworkManager");
const QString nmInterface = QStringLiteral("org.freedesktop.NetworkManager");

// NetworkManager's NMState values.
namespace nm {
constexpr uint unknown = 0;
constexpr uint asleep = 10;
constexpr uint disconnected = 20;
constexpr uint disconnecting = 30;
constexpr uint connecting = 40;
constexpr uint connectedLocal = 50;
constexpr uint connectedSite = 60;
constexpr uint connectedGlobal = 70;
} // namespace nm

const QString goneOffline = QStringLiteral("offline");
const QString backOnline = QStringLiteral("online");

} // namespace

// NetworkManager announces a new state both ways; the watcher has to follow either.
enum class Announcement { stateChanged, propertiesChanged };
Q_DECLARE_METATYPE(Announcement)

// NetworkManager's root object, reduced to its State property.
class NetworkManagerObject : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.NetworkManager")
    Q_PROPERTY(uint State READ state)

public:
    uint state() const { return m_state; }
    void setState(uint state) { m_state = state; }

private:
    uint m_state = nm::unknown;
};

namespace {

// A connection of its own on the private bus that serves NetworkManager's State and sends its
// signals; `owner` decides whether it holds NetworkManager's name or only pretends.
class FakeNetworkManager {
public:
    FakeNetworkManager(const QString &address, uint state, bool owner = true)
        : m_name(QStringLiteral("fake-nm-") + QUuid::createUuid().toString())
        , m_bus(QDBusConnection::connectToBus(address, m_name)) {
        m_object.setState(state);
        m_exported = m_bus.registerObject(nmPath, &m_object, QDBusConnection::ExportAllProperties);
        if (owner)
            m_owns = m_bus.registerService(nmService);
    }
    ~FakeNetworkManager() {
        leave();
        if (m_exported)
            m_bus.unregisterObject(nmPath);
        QDBusConnection::disconnectFromBus(m_name);
    }
    FakeNetworkManager(const FakeNetworkManager &) = delete;
    FakeNetworkManager &operator=(const FakeNetworkManager &) = delete;

    bool isReady(bool owner) const { return m_bus.isConnected() && m_exported && m_owns == owner; }

    // Gives up the name; the bus has told everyone when this returns.
    void leave() {
        if (m_owns)
            m_bus.unregisterService(nmService);
        m_owns = false;
    }

    // Takes on `state` and announces it; the bus has passed the signal on when this returns.
    bool announce(uint state, Announcement how) {
        m_object.setState(state);
        if (how == Announcement::propertiesChanged)
            return announceProperty(nmInterface, state);
        QDBusMessage signal =
            QDBusMessage::createSignal(nmPath, nmInterface, QStringLiteral("StateChanged"));
        signal << state;
        return sendAndFlush(signal);
    }

    // A change of a State property of `interfaceName` on the object, without taking it on.
    bool announceProperty(const QString &interfaceName, uint state) {
        QDBusMessage signal =
            QDBusMessage::createSignal(nmPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                       QStringLiteral("PropertiesChanged"));
        signal << interfaceName << QVariantMap{{QStringLiteral("State"), QVariant(state)}}
               << QStringList();
        return sendAndFlush(signal);
    }

private:
    bool sendAndFlush(const QDBusMessage &signal) {
        if (!m_bus.send(signal))
            return false;
        // Messages of one connection stay in order: the answer comes after the signal went out.
        return m_bus.interface()->isServiceRegistered(nmService).isValid();
    }

    QString m_name;
    QDBusConnection m_bus;
    NetworkManagerObject m_object;
    bool m_exported = false;
    bool m_owns = false;
};

// A round trip through the bus daemon on `bus`: once it is back, everything the daemon passed on
// to that connection before it has been delivered too.
bool settle(const QDBusConnection &bus) {
    const QDBusMessage getId = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId"));
    QDBusPendingCallWatcher call(bus.asyncCall(getId));
    QSignalSpy finished(&call, &QDBusPendingCallWatcher::finished);
    return finished.wait(5000) && !call.isError();
}

// Every change a watcher reports, in order.
class Changes : public QObject {
public:
    explicit Changes(NetworkAvailability &network) {
        connect(&network, &NetworkAvailability::wentOffline, this,
                [this] { seen.append(goneOffline); });
        connect(&network, &NetworkAvailability::cameBack, this,
                [this] { seen.append(backOnline); });
    }
    QStringList seen;
};

} // namespace

class TestNetworkManagerWatcher : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QString error;
        QVERIFY2(m_bus.start(&error), qPrintable(error));
    }

    void onlyAsleepAndDisconnectedCountAsOffline_data() {
        QTest::addColumn<uint>("state");
        QTest::addColumn<bool>("offline");
        QTest::newRow("unknown") << nm::unknown << false;
        QTest::newRow("asleep") << nm::asleep << true;
        QTest::newRow("disconnected") << nm::disconnected << true;
        QTest::newRow("disconnecting") << nm::disconnecting << true;
        QTest::newRow("connecting") << nm::connecting << false;
        // A proxy may still reach the game from a local or site network.
        QTest::newRow("local") << nm::connectedLocal << false;
        QTest::newRow("site") << nm::connectedSite << false;
        QTest::newRow("global") << nm::connectedGlobal << false;
    }

    void onlyAsleepAndDisconnectedCountAsOffline() {
        QFETCH(uint, state);
        QFETCH(bool, offline);
        QCOMPARE(NetworkManagerWatcher::meansOffline(state), offline);
    }

    void eachChangeIsReportedOnce_data() {
        QTest::addColumn<Announcement>("how");
        QTest::addColumn<QList<uint>>("states");
        QTest::addColumn<QStringList>("expected");
        struct Case {
            const char *name;
            QList<uint> states;
            QStringList expected;
        };
        const Case cases[] = {
            {"back and off again",
             {nm::connectedGlobal, nm::disconnected},
             {backOnline, goneOffline}},
            {"a local network is online", {nm::connectedLocal}, {backOnline}},
            {"offline states in a row", {nm::asleep, nm::disconnecting, nm::disconnected}, {}},
            {"online states in a row",
             {nm::connectedGlobal, nm::connectedSite, nm::connectedLocal, nm::connectedGlobal},
             {backOnline}},
        };
        for (const Case &c : cases) {
            QTest::addRow("StateChanged: %s", c.name)
                << Announcement::stateChanged << c.states << c.expected;
            QTest::addRow("PropertiesChanged: %s", c.name)
                << Announcement::propertiesChanged << c.states << c.expected;
        }
    }

    void eachChangeIsReportedOnce() {
        QFETCH(Announcement, how);
        QFETCH(QList<uint>, states);
        QFETCH(QStringList, expected);
        FakeNetworkManager manager(m_bus.address(), nm::disconnected);
        QVERIFY(manager.isReady(true));
        NetworkManagerWatcher watcher(m_bus.connection());
        Changes reported(watcher);
        // Read at start, without a signal to tell it.
        QTRY_COMPARE(reported.seen, QStringList{goneOffline});
        QVERIFY(watcher.isKnownOffline());

        for (uint state : states)
            QVERIFY(manager.announce(state, how));
        QVERIFY(settle(m_bus.connection()));
        const QStringList all = QStringList{goneOffline} + expected;
        QCOMPARE(reported.seen, all);
        QCOMPARE(watcher.isKnownOffline(), all.constLast() == goneOffline);
    }

    void onlyNetworkManagersOwnStateIsHeard() {
        FakeNetworkManager manager(m_bus.address(), nm::disconnected);
        FakeNetworkManager impostor(m_bus.address(), nm::connectedGlobal, false);
        QVERIFY(manager.isReady(true));
        QVERIFY(impostor.isReady(false));
        NetworkManagerWatcher watcher(m_bus.connection());
        Changes reported(watcher);
        QTRY_COMPARE(reported.seen, QStringList{goneOffline});

        QVERIFY(impostor.announce(nm::connectedGlobal, Announcement::stateChanged));
        QVERIFY(impostor.announce(nm::connectedGlobal, Announcement::propertiesChanged));
        // The real sender, but the State of some other interface.
        QVERIFY(manager.announceProperty(QStringLiteral("org.freedesktop.NetworkManager.Other"),
                                         nm::connectedGlobal));
        QVERIFY(settle(m_bus.connection()));
        QCOMPARE(reported.seen, QStringList{goneOffline});
        QVERIFY(watcher.isKnownOffline());
    }

    void leavingForgetsTheStateAndARestartIsReadAgain() {
        auto first = std::make_unique<FakeNetworkManager>(m_bus.address(), nm::disconnected);
        QVERIFY(first->isReady(true));
        NetworkManagerWatcher watcher(m_bus.connection());
        Changes reported(watcher);
        QTRY_COMPARE(reported.seen, QStringList{goneOffline});

        // Without NetworkManager the state is unknown, which holds no poll back.
        first->leave();
        QVERIFY(settle(m_bus.connection()));
        QCOMPARE(reported.seen, (QStringList{goneOffline, backOnline}));
        QVERIFY(!watcher.isKnownOffline());
        first.reset();

        // A restarted one, on a new connection, is read afresh and then heard.
        FakeNetworkManager second(m_bus.address(), nm::disconnected);
        QVERIFY(second.isReady(true));
        QTRY_COMPARE(reported.seen, (QStringList{goneOffline, backOnline, goneOffline}));
        QVERIFY(second.announce(nm::connectedGlobal, Announcement::stateChanged));
        QVERIFY(settle(m_bus.connection()));
        QCOMPARE(reported.seen, (QStringList{goneOffline, backOnline, goneOffline, backOnline}));
        QVERIFY(!watcher.isKnownOffline());
    }

    void withoutNetworkManagerTheNetworkCountsAsOnline() {
        // Neither a missing NetworkManager nor a missing bus is worth a warning.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        NetworkManagerWatcher watcher(m_bus.connection());
        Changes reported(watcher);
        // Nobody owns the name, so the bus itself answers the read, before this round trip.
        QVERIFY(settle(m_bus.connection()));
        QVERIFY(!watcher.isKnownOffline());
        QCOMPARE(reported.seen, QStringList());

        const QDBusConnection none(QStringLiteral("quillmere-test-never-connected"));
        NetworkManagerWatcher unconnected(none);
        QVERIFY(!unconnected.isKnownOffline());
    }

private:
    DBusSandbox m_bus;
};

QTEST_GUILESS_MAIN(TestNetworkManagerWatcher)
#include "tst_networkmanagerwatcher.moc"
