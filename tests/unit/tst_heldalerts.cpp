#include "core/settings/settingsstore.h"
#include "core/state/heldalerts.h"
#include "support/childprocess.h"
#include "support/fakeclock.h"
#include "support/recordingservices.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace quillmere;

namespace {

QDateTime utc(int day, int hour, int minute = 0) {
    return QDateTime(QDate(2026, 2, day), QTime(hour, minute), QTimeZone::utc());
}

// The app's pieces over one folder: settings with quiet hours 23:00–07:00 on, read in UTC.
struct Setup {
    Setup() {
        settings.setFlag(keys::quietHours, true);
        settings.setNumber(keys::quietHoursStart, 23 * 60);
        settings.setNumber(keys::quietHoursEnd, 7 * 60);
    }
    std::unique_ptr<HeldAlerts> make() {
        return std::make_unique<HeldAlerts>(notifier, clock, settings, path(), QTimeZone::utc());
    }
    QString path() const { return dir.filePath(QStringLiteral("state/held-alerts.json")); }

    QTemporaryDir dir;
    FakeClock clock{utc(1, 23, 30)};
    SettingsStore settings{dir.filePath(QStringLiteral("quillmere.conf"))};
    RecordingNotifier notifier;
};

QStringList titlesOf(const QList<HeldAlert> &held) {
    QStringList titles;
    for (const HeldAlert &alert : held)
        titles.append(alert.title);
    return titles;
}

} // namespace

class TestHeldAlerts final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void holdsOnlyInsideTheRange_data();
    void holdsOnlyInsideTheRange();
    void oneSummaryWaitsForTheEnd();
    void theSummaryComingEmptiesTheList();
    void heldAlertsSurviveARestart();
    void aRangeOverWhileClosedIsToldAtStart();
    void settingsChangesDeliverOrMoveTheSummary();
    void aDamagedFileIsKeptAside();
    void aFailedWriteKeepsTheOldFile();
};

void TestHeldAlerts::holdsOnlyInsideTheRange_data() {
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<NotificationType>("type");
    QTest::addColumn<bool>("held");
    QTest::newRow("inside") << utc(1, 23, 30) << true << NotificationType::energy << true;
    QTest::newRow("inside, after midnight")
        << utc(2, 6, 59) << true << NotificationType::landed << true;
    QTest::newRow("outside") << utc(2, 7) << true << NotificationType::energy << false;
    QTest::newRow("switched off") << utc(1, 23, 30) << false << NotificationType::energy << false;
    QTest::newRow("the summary itself")
        << utc(1, 23, 30) << true << NotificationType::quietHoursSummary << false;
}

void TestHeldAlerts::holdsOnlyInsideTheRange() {
    QFETCH(QDateTime, now);
    QFETCH(bool, enabled);
    QFETCH(NotificationType, type);
    QFETCH(bool, held);
    Setup s;
    s.settings.setFlag(keys::quietHours, enabled);
    s.clock.set(now);
    auto alerts = s.make();
    QCOMPARE(alerts->hold(QStringLiteral("Title"), QStringLiteral("Body"), type), held);
    QCOMPARE(alerts->held().size(), held ? 1 : 0);
    QCOMPARE(s.notifier.pending.size(), held ? 1 : 0);
    QVERIFY(s.notifier.sent.isEmpty());
}

void TestHeldAlerts::oneSummaryWaitsForTheEnd() {
    Setup s;
    auto alerts = s.make();
    QSignalSpy changed(alerts.get(), &HeldAlerts::heldChanged);
    QVERIFY(alerts->hold(QStringLiteral("Energy 100%! ⚡️"), QStringLiteral("Full"),
                         NotificationType::energy));
    s.clock.advance(3 * 3600);
    QVERIFY(alerts->hold(QStringLiteral("Landed!"), QStringLiteral("You have arrived in Japan"),
                         NotificationType::landed));
    QCOMPARE(changed.size(), 2);
    QCOMPARE(alerts->held().at(1).body, QStringLiteral("You have arrived in Japan"));
    QCOMPARE(alerts->held().at(1).at, utc(2, 2, 30));
    // One summary, replaced as each arrives, at the range's end.
    QCOMPARE(s.notifier.pending.size(), 1);
    const auto summary = s.notifier.pending.first();
    QCOMPARE(summary.identifier, HeldAlerts::summaryIdentifier());
    QCOMPARE(summary.title, QStringLiteral("While You Were Away"));
    QCOMPARE(summary.body, QStringLiteral("Energy 100%! ⚡️, Landed!"));
    QVERIFY(summary.type == NotificationType::quietHoursSummary);
    QCOMPARE(summary.at, utc(2, 7));
}

void TestHeldAlerts::theSummaryComingEmptiesTheList() {
    Setup s;
    auto alerts = s.make();
    QVERIFY(alerts->hold(QStringLiteral("A"), QString(), NotificationType::energy));
    s.clock.set(utc(2, 7));
    QVERIFY(!alerts->hold(HeldAlerts::summaryTitle(), QStringLiteral("A"),
                          NotificationType::quietHoursSummary));
    QVERIFY(alerts->held().isEmpty());
    // Told: a restart finds nothing left.
    QVERIFY(s.make()->held().isEmpty());
}

void TestHeldAlerts::heldAlertsSurviveARestart() {
    Setup s;
    {
        auto alerts = s.make();
        QVERIFY(alerts->hold(QStringLiteral("A"), QStringLiteral("a"), NotificationType::energy));
        QVERIFY(
            alerts->hold(QStringLiteral("B"), QStringLiteral("b"), NotificationType::priceAlert));
    }
    // For the user alone.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther;
    QCOMPARE(QFile::permissions(s.path()) & others, QFileDevice::Permissions());
    s.notifier.pending.clear();
    s.clock.advance(600);
    auto alerts = s.make();
    QVERIFY(alerts->loadError().isEmpty());
    QCOMPARE(titlesOf(alerts->held()), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    QVERIFY(alerts->held().at(1).type == NotificationType::priceAlert);
    QCOMPARE(alerts->held().at(1).at, utc(1, 23, 30));
    // Still quiet: the summary is planned again, nothing is told yet.
    alerts->review();
    QCOMPARE(s.notifier.pending.size(), 1);
    QCOMPARE(s.notifier.pending.first().body, QStringLiteral("A, B"));
    QVERIFY(s.notifier.sent.isEmpty());
}

void TestHeldAlerts::aRangeOverWhileClosedIsToldAtStart() {
    Setup s;
    s.make()->hold(QStringLiteral("A"), QStringLiteral("a"), NotificationType::energy);
    s.clock.set(utc(2, 9));
    auto alerts = s.make();
    alerts->review();
    QCOMPARE(s.notifier.sent.size(), 1);
    QCOMPARE(s.notifier.sent.first().title, HeldAlerts::summaryTitle());
    QCOMPARE(s.notifier.sent.first().body, QStringLiteral("A"));
    QVERIFY(s.notifier.pending.isEmpty());
    QVERIFY(alerts->held().isEmpty());
    alerts->review();
    QCOMPARE(s.notifier.sent.size(), 1);
}

void TestHeldAlerts::settingsChangesDeliverOrMoveTheSummary() {
    Setup s;
    auto alerts = s.make();
    QVERIFY(alerts->hold(QStringLiteral("A"), QString(), NotificationType::energy));
    // A later end, still quiet: the summary moves.
    s.settings.setNumber(keys::quietHoursEnd, 8 * 60);
    QCOMPARE(s.notifier.pending.size(), 1);
    QCOMPARE(s.notifier.pending.first().at, utc(2, 8));
    QVERIFY(s.notifier.sent.isEmpty());
    // Switched off: what waits is told at once.
    s.settings.setFlag(keys::quietHours, false);
    QCOMPARE(s.notifier.sent.size(), 1);
    QCOMPARE(s.notifier.sent.first().body, QStringLiteral("A"));
    QVERIFY(s.notifier.pending.isEmpty());
    QVERIFY(alerts->held().isEmpty());
}

void TestHeldAlerts::aDamagedFileIsKeptAside() {
    Setup s;
    QVERIFY(QDir().mkpath(QFileInfo(s.path()).absolutePath()));
    QFile file(s.path());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("{\"alerts\": [");
    file.close();
    auto alerts = s.make();
    QVERIFY(!alerts->loadError().isEmpty());
    QVERIFY(alerts->held().isEmpty());
    const QStringList copies = QDir(QFileInfo(s.path()).absolutePath())
                                   .entryList({QStringLiteral("held-alerts.json.damaged-*")});
    QCOMPARE(copies.size(), 1);
}

void TestHeldAlerts::aFailedWriteKeepsTheOldFile() {
    Setup s;
    QVERIFY(s.make()->hold(QStringLiteral("A"), QStringLiteral("a"), NotificationType::energy));
    QFile saved(s.path());
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray before = saved.readAll();
    saved.close();
    // Room for the old file's size but not for one more alert.
    const auto outcome = withFileSizeLimit(rlim_t(before.size()), [&s] {
        auto alerts = s.make();
        const bool kept = alerts->hold(QStringLiteral("B with a long title"), QStringLiteral("b"),
                                       NotificationType::energy) &&
                          alerts->held().size() == 2;
        return QByteArray(kept ? "kept" : "lost");
    });
    QCOMPARE(outcome, std::optional<QByteArray>("kept"));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), before);
    QCOMPARE(titlesOf(s.make()->held()), QStringList{QStringLiteral("A")});
}

QTEST_GUILESS_MAIN(TestHeldAlerts)
#include "tst_heldalerts.moc"
