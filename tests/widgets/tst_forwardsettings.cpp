// The "Forward Alerts" settings: the address and token go to the keyring and nowhere else, a
// refused address says why, "Send Test" reaches the loopback ntfy-like server, and a failure
// shows with its time.
#include "core/api/qtwebposter.h"
#include "core/forward/alertforwarder.h"
#include "core/forward/forwardingsetup.h"
#include "core/settings/settingsstore.h"
#include "support/accessibletexts.h"
#include "support/fakeclock.h"
#include "support/loopbackserver.h"
#include "support/memorycredentialstore.h"
#include "ui/screens/forwardsettings.h"
#include "ui/widgets/symbolbutton.h"
#include "ui/widgets/themedlabel.h"

#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace quillmere;
using namespace std::chrono_literals;

namespace {

const QString token = QStringLiteral("tk_FORWARDTOKEN9");

struct Rig {
    Rig()
        : settings(dir.filePath(QStringLiteral("quillmere.conf")), clock)
        , forwarder(poster, clock, AlertForwarder::Timing{20ms, 20ms})
        , setup(forwarder, keyring, settings)
        , view(setup) {
        view.show();
    }
    template <typename T> T *child(const char *name) {
        return view.findChild<T *>(QLatin1String(name));
    }
    void enter(const QString &address, const QString &secret = QString()) {
        child<QLineEdit>("forwardAddressLineEdit")->setText(address);
        child<QLineEdit>("forwardTokenLineEdit")->setText(secret);
        QSignalSpy status(&setup, &ForwardingSetup::statusChanged);
        child<SymbolButton>("saveForwardingButton")->click();
        QVERIFY(status.size() > 0 || status.wait(2000));
    }
    QString statusText() { return child<ThemedLabel>("forwardStatusLabel")->text(); }
    // Every file under the settings folder, read whole.
    QByteArray filesOnDisk() const {
        QByteArray all;
        QDirIterator it(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly))
                all += file.readAll();
        }
        return all;
    }

    QTemporaryDir dir;
    FakeClock clock{QDateTime(QDate(2026, 3, 1), QTime(19, 4), QTimeZone::utc())};
    SettingsStore settings;
    MemoryCredentialStore keyring;
    LoopbackServer server;
    QtWebPoster poster{2s};
    AlertForwarder forwarder;
    ForwardingSetup setup;
    ForwardSettings view;
};

} // namespace

class TestForwardSettings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        qputenv("TZ", "UTC");
    }

    void aSavedAddressLivesInTheKeyringOnly() {
        Rig rig;
        const QString address = rig.server.url(QStringLiteral("phone-alerts")).toString();
        rig.enter(address, token);
        QTRY_VERIFY(rig.setup.isConfigured());
        QCOMPARE(rig.keyring.entries.value(ForwardingSetup::addressEntry()), address);
        QCOMPARE(rig.keyring.entries.value(ForwardingSetup::tokenEntry()), token);
        QCOMPARE(rig.statusText(), QStringLiteral("Forwarding to ntfy"));
        QVERIFY(rig.child<QLineEdit>("forwardAddressLineEdit")->text().isEmpty());
        QVERIFY(rig.child<QLineEdit>("forwardTokenLineEdit")->text().isEmpty());
        const QByteArray files = rig.filesOnDisk();
        QVERIFY(!files.contains("phone-alerts"));
        QVERIFY(!files.contains(token.toUtf8()));
        const QString shown = accessibleTexts(&rig.view).join(QLatin1Char('\n'));
        QVERIFY(!shown.contains(QStringLiteral("phone-alerts")));
        QVERIFY(!shown.contains(token));
        QVERIFY(unreadableTexts(&rig.view).isEmpty());
    }

    void aStoredAddressIsLoadedAtStart() {
        Rig rig;
        rig.keyring.entries.insert(ForwardingSetup::addressEntry(),
                                   QStringLiteral("https://discord.com/api/webhooks/1/abc"));
        QSignalSpy configured(&rig.setup, &ForwardingSetup::configuredChanged);
        rig.setup.load();
        QVERIFY(configured.wait(2000));
        QVERIFY(rig.forwarder.hasTarget());
        QCOMPARE(rig.statusText(), QStringLiteral("Forwarding to a Discord webhook"));
    }

    void refusedAddressesSayWhy_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("reason");
        QTest::newRow("plain http") << "http://ntfy.example.org/alerts"
                                    << "The address must start with https://";
        QTest::newRow("not a webhook") << "https://discord.com/channels/1/2"
                                       << "Not a Discord webhook address";
    }

    void refusedAddressesSayWhy() {
        QFETCH(QString, address);
        QFETCH(QString, reason);
        Rig rig;
        rig.enter(address);
        QCOMPARE(rig.statusText(), reason);
        QVERIFY(rig.keyring.entries.isEmpty());
        QVERIFY(!rig.setup.isConfigured());
        QVERIFY(!rig.child<SymbolButton>("sendTestAlertButton")->isEnabled());
    }

    void sendTestReachesTheServerAndFailuresShow() {
        Rig rig;
        rig.server.setReply(QStringLiteral("/"), LoopbackReply::json("{}", 403));
        rig.enter(rig.server.url(QStringLiteral("alerts")).toString(), token);
        QTRY_VERIFY(rig.setup.isConfigured());
        auto *test = rig.child<SymbolButton>("sendTestAlertButton");
        QVERIFY(test->isEnabled());
        QSignalSpy dropped(&rig.forwarder, &AlertForwarder::dropped);
        test->click();
        QVERIFY(dropped.wait(5000));
        QCOMPARE(rig.server.requests().first().header("authorization"), "Bearer " + token.toUtf8());
        QVERIFY(rig.server.requests().first().body.contains("Quillmere test alert"));
        auto *failure = rig.child<ThemedLabel>("forwardFailureLabel");
        QVERIFY(failure->isVisibleTo(&rig.view));
        QCOMPARE(failure->text(), QStringLiteral("Forwarding failed: HTTP 403, 19:04"));
    }

    void theModeIsASetting() {
        Rig rig;
        QVERIFY(rig.forwarder.mode() == ForwardMode::whileLocked);
        auto *mode = rig.child<QComboBox>("forwardModeComboBox");
        QCOMPARE(mode->currentIndex(), 0);
        QCOMPARE(mode->currentText(), QStringLiteral("While the screen is locked"));
        mode->setCurrentIndex(1);
        QVERIFY(rig.settings.flag(keys::forwardAlways));
        QVERIFY(rig.forwarder.mode() == ForwardMode::always);
        rig.settings.setFlag(keys::forwardAlways, false);
        QCOMPARE(mode->currentIndex(), 0);
        QVERIFY(rig.forwarder.mode() == ForwardMode::whileLocked);
    }

    void anEmptyAddressSwitchesForwardingOff() {
        Rig rig;
        rig.enter(QStringLiteral("https://ntfy.sh/alerts"), token);
        QTRY_VERIFY(rig.setup.isConfigured());
        rig.enter(QString());
        QTRY_VERIFY(!rig.setup.isConfigured());
        QVERIFY(rig.keyring.entries.isEmpty());
        QVERIFY(!rig.forwarder.hasTarget());
    }
};

QTEST_MAIN(TestForwardSettings)
#include "tst_forwardsettings.moc"
