// Polling and a network that the system knows to be down: polls are skipped quietly, and the
// way back brings a refresh at once.
#include "core/services/networkavailability.h"
#include "core/state/appstate.h"
#include "core/state/refreshcycle.h"
#include "support/appstateharness.h"

#include <QSignalSpy>
#include <QTest>

using namespace quillmere;

namespace {

const QString userPath = QStringLiteral("user/");

// Reachability as a test sets it.
class ScriptedAvailability final : public NetworkAvailability {
public:
    bool isKnownOffline() const override { return m_offline; }
    void setOffline(bool offline) {
        if (offline == m_offline)
            return;
        m_offline = offline;
        if (offline)
            Q_EMIT wentOffline();
        else
            Q_EMIT cameBack();
    }

private:
    bool m_offline = false;
};

int userRequests(const AppStateHarness &h) {
    return int(h.server.requestsFor(userPath).size());
}

} // namespace

class TestNetworkAvailability : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pollsWaitWhileOfflineAndResumeOnReturn();
};

void TestNetworkAvailability::pollsWaitWhileOfflineAndResumeOnReturn() {
    AppStateHarness h;
    h.server.setReply(userPath, LoopbackReply::fixture(QStringLiteral("user-combined-okay.json")));
    AppState &state = h.makeState();
    ScriptedAvailability network;
    h.parts->refresh.setNetworkAvailability(&network);
    QSignalSpy finished(&state, &AppState::refreshFinished);
    state.startPolling();
    QVERIFY(finished.wait(5000));
    QCOMPARE(userRequests(h), 1);

    // Each timed poll comes a period after the last.
    h.clock.advance(30);
    network.setOffline(true);
    for (int i = 0; i < 3; ++i)
        h.parts->refresh.pollTick();
    // Nothing went out, and no poll was turned into a "Network error".
    QCoreApplication::processEvents();
    QCOMPARE(userRequests(h), 1);
    QVERIFY(!state.errorMsg().has_value());

    network.setOffline(false);
    QTRY_COMPARE(userRequests(h), 2);
    // Back online, timed polls go out again.
    QTRY_VERIFY(!state.isLoading() || finished.count() >= 2);
    h.clock.advance(30);
    h.parts->refresh.pollTick();
    QTRY_COMPARE(userRequests(h), 3);
}

QTEST_GUILESS_MAIN(TestNetworkAvailability)
#include "tst_networkavailability.moc"
