// The app with a locked keyring: no request without a key, the reason said, and a fetch as soon
// as the keyring is unlocked, with no click needed.
#include "core/api/qtnetworksession.h"
#include "core/settings/apikeystore.h"
#include "core/settings/settingsstore.h"
#include "core/state/appparts.h"
#include "core/state/appstate.h"

#include "support/appstateharness.h"
#include "support/fakeclock.h"
#include "support/fakecredentialstore.h"
#include "support/loopbackserver.h"
#include "support/recordingservices.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace quillmere;
using Mode = FakeCredentialStore::Mode;

class TestLockedKeyring : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fetchesOnceUnlocked() {
        // The harness gives the server, network and services; the keyring is a locked one.
        AppStateHarness h;
        h.server.setReply(QStringLiteral("user/"),
                          LoopbackReply::fixture(QStringLiteral("user-combined-okay.json")));
        FakeCredentialStore keyring;
        keyring.entries.insert(ApiKeyStore::entryName, AppStateHarness::testKey());
        keyring.setReadMode(Mode::Locked);
        SettingsStore settings(h.settingsPath());
        ApiKeyStore keys(keyring, settings);
        keys.load();
        const AppServices services{h.network,  h.clock, h.tick,   settings,    keys,
                                   h.notifier, h.sound, h.opener, h.loginItem, h.config};
        AppParts parts(services);
        AppState state(services, parts);

        QSignalSpy finished(&state, &AppState::refreshFinished);
        state.fetchData();
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(state.errorText(), QStringLiteral("API Key required"));
        QCOMPARE(keys.keyringNotice(),
                 QStringLiteral("Your keyring is locked; unlock it to connect"));
        QVERIFY(h.server.requestsFor(QStringLiteral("user/")).isEmpty());

        keyring.setReadMode(Mode::Answer);
        keyring.unlock();
        QTRY_COMPARE(h.server.requestsFor(QStringLiteral("user/")).size(), 1);
        QTRY_VERIFY(state.data().has_value());
        QVERIFY(!state.errorMsg().has_value());
        QVERIFY(keys.keyringNotice().isEmpty());
        QCOMPARE(h.server.requestsFor(QStringLiteral("user/"))
                     .constFirst()
                     .queryItem(QStringLiteral("key")),
                 AppStateHarness::testKey());
    }
};

QTEST_GUILESS_MAIN(TestLockedKeyring)
#include "tst_lockedkeyring.moc"
