#include "platform/notify/alertscheduler.h"

#include "support/fakeclock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace quillmere;
using namespace std::chrono_literals;

namespace {

// One thing that happens to the scheduler in a scenario.
struct Step {
    enum Kind { schedule, withdraw, advance, restart, check } kind;
    QString identifier;
    qint64 seconds = 0; // schedule: from now; advance: how far the clock moves
    QString title;
};

Step scheduleAt(const QString &identifier, qint64 seconds, const QString &title = {}) {
    return {Step::schedule, identifier, seconds, title.isEmpty() ? identifier : title};
}
Step withdrawing(const QString &identifier) {
    return {Step::withdraw, identifier, 0, {}};
}
Step advancing(qint64 seconds) {
    return {Step::advance, {}, seconds, {}};
}
Step restarting() {
    return {Step::restart, {}, 0, {}};
}
Step checking() {
    return {Step::check, {}, 0, {}};
}

// The file's mode bits as chmod writes them.
int modeOf(const QString &path) {
    const QFileDevice::Permissions p = QFile::permissions(path);
    int mode = 0;
    const std::pair<QFileDevice::Permission, int> bits[] = {
        {QFileDevice::ReadOwner, 0400}, {QFileDevice::WriteOwner, 0200},
        {QFileDevice::ExeOwner, 0100},  {QFileDevice::ReadGroup, 040},
        {QFileDevice::WriteGroup, 020}, {QFileDevice::ExeGroup, 010},
        {QFileDevice::ReadOther, 04},   {QFileDevice::WriteOther, 02},
        {QFileDevice::ExeOther, 01}};
    for (const auto &[flag, bit] : bits) {
        if (p.testFlag(flag))
            mode |= bit;
    }
    return mode;
}

// Real-time timers of this process armed to be cancelled when the clock is set, as the kernel
// reports them.
int armedClockWatches() {
    int count = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::Files | QDir::System)) {
        if (!QFileInfo(fds.filePath(fd)).symLinkTarget().contains(QLatin1String("timerfd")))
            continue;
        QFile info(QStringLiteral("/proc/self/fdinfo/") + fd);
        if (!info.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = info.readAll();
        // Flags 03: absolute time and cancel-on-set; an unarmed timer has a zero it_value.
        if (text.contains("clockid: 0") && text.contains("settime flags: 03") &&
            !text.contains("it_value: (0, 0)"))
            ++count;
    }
    return count;
}

} // namespace

Q_DECLARE_METATYPE(QList<Step>)

class TestAlertScheduler : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void scenarios_data();
    void scenarios();
    void armsForTheMomentItself_data();
    void armsForTheMomentItself();
    void replansFromTheWallClock_data();
    void replansFromTheWallClock();
    void dueAlertFiresFromTheEventLoop();
    void watchesOnlyWhilePending();
    void filesArePrivate();
    void unreadableFileStartsEmptyAndIsReplaced();
    void unsavableAlertIsKeptForThisRunAndReported();
    void restartKeepsTheExactMoment();

private:
    std::unique_ptr<AlertScheduler> makeScheduler();
    QString filePath() const {
        return m_dir->filePath(QStringLiteral("state/pending-alerts.json"));
    }

    FakeClock m_clock;
    std::unique_ptr<QTemporaryDir> m_dir;
    QStringList m_fired;
};

void TestAlertScheduler::init() {
    m_clock.set(QDateTime(QDate(2026, 3, 1), QTime(10, 0), QTimeZone::utc()));
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_fired.clear();
}

std::unique_ptr<AlertScheduler> TestAlertScheduler::makeScheduler() {
    auto scheduler = std::make_unique<AlertScheduler>(m_clock, filePath());
    connect(scheduler.get(), &AlertScheduler::alertDue, this,
            [this](const PendingAlert &alert) { m_fired.append(alert.title); });
    return scheduler;
}

void TestAlertScheduler::scenarios_data() {
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<QStringList>("fired");
    QTest::addColumn<QStringList>("pending");

    const QString a = QStringLiteral("travel_1min_alert");
    const QString b = QStringLiteral("travel_30sec_alert");

    QTest::newRow("fires at its moment, not before")
        << QList<Step>{scheduleAt(a, 60), advancing(59), checking(), advancing(1), checking()}
        << QStringList{a} << QStringList{};
    QTest::newRow("same identifier replaces")
        << QList<Step>{scheduleAt(a, 60, QStringLiteral("first")),
                       scheduleAt(a, 90, QStringLiteral("second")), advancing(60), checking()}
        << QStringList{} << QStringList{a};
    QTest::newRow("replacement fires once")
        << QList<Step>{scheduleAt(a, 60, QStringLiteral("first")),
                       scheduleAt(a, 90, QStringLiteral("second")), advancing(90), checking(),
                       checking()}
        << QStringList{QStringLiteral("second")} << QStringList{};
    QTest::newRow("withdraw by identifier")
        << QList<Step>{scheduleAt(a, 30), scheduleAt(b, 30), withdrawing(a), advancing(30),
                       checking()}
        << QStringList{b} << QStringList{};
    QTest::newRow("withdraw unknown leaves others")
        << QList<Step>{scheduleAt(a, 30), withdrawing(QStringLiteral("nothing")), advancing(30),
                       checking()}
        << QStringList{a} << QStringList{};
    QTest::newRow("due together fire oldest first")
        << QList<Step>{scheduleAt(b, 20), scheduleAt(a, 10), advancing(30), checking()}
        << QStringList{a, b} << QStringList{};
    QTest::newRow("survives a restart")
        << QList<Step>{scheduleAt(a, 60), advancing(30), restarting(), advancing(30), checking()}
        << QStringList{a} << QStringList{};
    QTest::newRow("overdue at restart is dropped, not fired")
        << QList<Step>{scheduleAt(a, 60), scheduleAt(b, 600), advancing(61), restarting(),
                       checking()}
        << QStringList{} << QStringList{b};
    QTest::newRow("dropped stays dropped")
        << QList<Step>{scheduleAt(a, 60), advancing(61), restarting(),
                       advancing(-61),    restarting(),  checking()}
        << QStringList{} << QStringList{};
    QTest::newRow("withdrawn stays withdrawn after restart")
        << QList<Step>{scheduleAt(a, 60), withdrawing(a), restarting()} << QStringList{}
        << QStringList{};
    QTest::newRow("fired is not fired again after restart")
        << QList<Step>{scheduleAt(a, 10), advancing(10), checking(), advancing(-5),
                       restarting(),      advancing(5),  checking()}
        << QStringList{a} << QStringList{};
    // A suspend while running: the clock leaps past the moment; the alert still fires.
    QTest::newRow("clock jumps past the moment while running")
        << QList<Step>{scheduleAt(a, 120), advancing(3 * 3600), checking()} << QStringList{a}
        << QStringList{};
    QTest::newRow("clock set back delays the alert")
        << QList<Step>{scheduleAt(a, 60), advancing(-600), advancing(659), checking()}
        << QStringList{} << QStringList{a};
}

void TestAlertScheduler::scenarios() {
    QFETCH(QList<Step>, steps);
    QFETCH(QStringList, fired);
    QFETCH(QStringList, pending);

    auto scheduler = makeScheduler();
    for (const Step &step : steps) {
        QString error;
        switch (step.kind) {
        case Step::schedule:
            QVERIFY2(scheduler->schedule({step.identifier, step.title, QStringLiteral("body"),
                                          NotificationType::travelApproaching,
                                          m_clock.now().addSecs(step.seconds)},
                                         &error),
                     qPrintable(error));
            break;
        case Step::withdraw:
            QVERIFY2(scheduler->withdraw({step.identifier}, &error), qPrintable(error));
            break;
        case Step::advance:
            m_clock.advance(step.seconds);
            break;
        case Step::restart:
            scheduler.reset();
            scheduler = makeScheduler();
            break;
        case Step::check:
            scheduler->checkDue();
            break;
        }
    }
    QCOMPARE(m_fired, fired);
    QStringList left;
    for (const PendingAlert &alert : scheduler->pending())
        left.append(alert.identifier);
    QCOMPARE(left, pending);
}

void TestAlertScheduler::armsForTheMomentItself_data() {
    QTest::addColumn<qint64>("dueInMSecs");
    QTest::addColumn<qint64>("armedMSecs");
    QTest::newRow("in five seconds") << qint64(5000) << qint64(5000);
    QTest::newRow("in ten minutes") << qint64(600'000) << qint64(600'000);
    // Cut to whole seconds when scheduled.
    QTest::newRow("fraction of a second dropped") << qint64(120'750) << qint64(120'000);
    // Far off: the backstop, in case a wake-up goes unreported.
    QTest::newRow("in three hours") << qint64(3 * 3600'000) << qint64(3600'000);
}

void TestAlertScheduler::armsForTheMomentItself() {
    QFETCH(qint64, dueInMSecs);
    QFETCH(qint64, armedMSecs);
    auto scheduler = makeScheduler();
    QString error;
    QVERIFY(scheduler->schedule({QStringLiteral("travel_2min_alert"), QStringLiteral("t"),
                                 QStringLiteral("b"), NotificationType::travelApproaching,
                                 m_clock.now().addMSecs(dueInMSecs)},
                                &error));
    // One wake-up at the moment, none in between.
    QCOMPARE(scheduler->armedWaitMSecs(), armedMSecs);
}

void TestAlertScheduler::replansFromTheWallClock_data() {
    QTest::addColumn<qint64>("jump");
    QTest::addColumn<qint64>("armedMSecs");
    QTest::addColumn<QStringList>("fired");
    QTest::newRow("clock set back") << qint64(-600) << qint64(660'000) << QStringList{};
    QTest::newRow("clock set forward") << qint64(50) << qint64(10'000) << QStringList{};
    QTest::newRow("slept past the moment")
        << qint64(3600) << qint64(5000) << QStringList{QStringLiteral("first")};
}

void TestAlertScheduler::replansFromTheWallClock() {
    QFETCH(qint64, jump);
    QFETCH(qint64, armedMSecs);
    QFETCH(QStringList, fired);
    auto scheduler = makeScheduler();
    QString error;
    QVERIFY(scheduler->schedule({QStringLiteral("a"), QStringLiteral("first"), QStringLiteral("b"),
                                 NotificationType::travelApproaching, m_clock.now().addSecs(60)},
                                &error));
    QVERIFY(scheduler->schedule({QStringLiteral("z"), QStringLiteral("second"), QStringLiteral("b"),
                                 NotificationType::travelApproaching, m_clock.now().addSecs(3605)},
                                &error));
    QCOMPARE(scheduler->armedWaitMSecs(), 60'000);

    // What the clock watcher or a resume does once the wall clock has jumped.
    m_clock.advance(jump);
    scheduler->checkDue();
    QCOMPARE(m_fired, fired);
    QCOMPARE(scheduler->armedWaitMSecs(), armedMSecs);
}

void TestAlertScheduler::dueAlertFiresFromTheEventLoop() {
    auto scheduler = makeScheduler();
    QString error;
    // Due this very second: the armed timer, not an explicit check, delivers it.
    QVERIFY(scheduler->schedule({QStringLiteral("x"), QStringLiteral("now"), QStringLiteral("b"),
                                 NotificationType::landed, m_clock.now()},
                                &error));
    QCOMPARE(scheduler->armedWaitMSecs(), 0);
    QVERIFY(m_fired.isEmpty());
    QTRY_COMPARE(m_fired, QStringList{QStringLiteral("now")});
    QVERIFY(!scheduler->isWatching());
}

void TestAlertScheduler::watchesOnlyWhilePending() {
    const int before = armedClockWatches();
    auto scheduler = makeScheduler();
    QVERIFY(!scheduler->isWatching());
    QVERIFY(!scheduler->isWatchingClock());
    QCOMPARE(scheduler->armedWaitMSecs(), -1);
    QCOMPARE(armedClockWatches(), before);

    QString error;
    QVERIFY(scheduler->schedule({QStringLiteral("x"), QStringLiteral("t"), QStringLiteral("b"),
                                 NotificationType::landed, m_clock.now().addSecs(5)},
                                &error));
    QVERIFY(scheduler->isWatching());
    QVERIFY(scheduler->isWatchingClock());
    // The kernel holds a real-time timer armed to be cancelled when the clock is set.
    QCOMPARE(armedClockWatches(), before + 1);

    QVERIFY(scheduler->withdraw({QStringLiteral("x")}, &error));
    QVERIFY(!scheduler->isWatching());
    QVERIFY(!scheduler->isWatchingClock());
    QCOMPARE(armedClockWatches(), before);
}

void TestAlertScheduler::filesArePrivate() {
    // Made loose by an older version or by hand.
    const QString folder = QFileInfo(filePath()).absolutePath();
    QVERIFY(QDir().mkpath(folder));
    QFile file(filePath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("{\"alerts\": []}");
    file.close();
    QVERIFY(QFile::setPermissions(folder, QFileDevice::Permissions(0x7755)));
    QVERIFY(QFile::setPermissions(filePath(), QFileDevice::Permissions(0x6644)));

    auto scheduler = makeScheduler();
    QCOMPARE(modeOf(folder), 0700);
    QCOMPARE(modeOf(filePath()), 0600);

    // A file written afresh is private from the start.
    QVERIFY(QFile::remove(filePath()));
    QString error;
    QVERIFY(scheduler->schedule({QStringLiteral("x"), QStringLiteral("t"), QStringLiteral("b"),
                                 NotificationType::landed, m_clock.now().addSecs(5)},
                                &error));
    QCOMPARE(modeOf(filePath()), 0600);
}

void TestAlertScheduler::unreadableFileStartsEmptyAndIsReplaced() {
    QVERIFY(QDir().mkpath(QFileInfo(filePath()).absolutePath()));
    QFile file(filePath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("{\"alerts\": [ {\"identifier\": ");
    file.close();

    auto scheduler = makeScheduler();
    QVERIFY(!scheduler->loadError().isEmpty());
    QVERIFY(scheduler->pending().isEmpty());
    // The snoozes it held are kept aside before the next save replaces the file.
    const QString kept = filePath() + QStringLiteral(".damaged-20260301-100000");
    QFile copy(kept);
    QVERIFY2(copy.open(QIODevice::ReadOnly), qPrintable(kept));
    QCOMPARE(copy.readAll(), QByteArray("{\"alerts\": [ {\"identifier\": "));

    QString error;
    QVERIFY(scheduler->schedule({QStringLiteral("y"), QStringLiteral("t"), QStringLiteral("b"),
                                 NotificationType::landed, m_clock.now().addSecs(5)},
                                &error));
    scheduler = makeScheduler();
    QVERIFY(scheduler->loadError().isEmpty());
    QCOMPARE(scheduler->pending().size(), 1);
}

void TestAlertScheduler::unsavableAlertIsKeptForThisRunAndReported() {
    // A plain file where the folder should be: creating the folder fails even for root.
    QFile blocker(m_dir->filePath(QStringLiteral("state")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    auto scheduler = makeScheduler();
    QString error;
    QVERIFY(!scheduler->schedule({QStringLiteral("z"), QStringLiteral("t"), QStringLiteral("b"),
                                  NotificationType::landed, m_clock.now().addSecs(5)},
                                 &error));
    QVERIFY(!error.isEmpty());
    m_clock.advance(5);
    scheduler->checkDue();
    QCOMPARE(m_fired, QStringList{QStringLiteral("t")});
}

// An alert stored with milliseconds (written by hand, or by another version) is the same instant
// after the scheduler has rewritten the file, or the reloaded list differs from the one saved.
void TestAlertScheduler::restartKeepsTheExactMoment() {
    QVERIFY(QDir().mkpath(QFileInfo(filePath()).absolutePath()));
    QFile file(filePath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(R"({"alerts":[{"identifier":"snooze","title":"t","body":"b","type":"energy",)"
               R"("at":"2026-03-01T10:10:00.123Z"}]})");
    file.close();
    auto scheduler = makeScheduler();
    QCOMPARE(scheduler->pending().size(), 1);
    const PendingAlert stored = scheduler->pending().constFirst();
    QCOMPARE(stored.at.time().msec(), 123);
    QString error;
    QVERIFY2(scheduler->schedule({QStringLiteral("other"), QStringLiteral("t"), QStringLiteral("b"),
                                  NotificationType::landed, m_clock.now().addSecs(60)},
                                 &error),
             qPrintable(error));
    scheduler = makeScheduler();
    QCOMPARE(scheduler->pending().size(), 2);
    QCOMPARE(scheduler->pending().constLast(), stored);
}

QTEST_GUILESS_MAIN(TestAlertScheduler)
#include "tst_alertscheduler.moc"
