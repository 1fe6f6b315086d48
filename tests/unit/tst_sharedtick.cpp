#include "core/util/sharedtick.h"
#include "support/fakeclock.h"

#include <QSignalSpy>
#include <QTest>

using namespace quillmere;

class TestSharedTick : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void runsOnlyWhileSubscribed();
    void firesOnTheWallClockSecond_data();
    void firesOnTheWallClockSecond();
    void deliversTheClockTime();
    void movedSubscriptionKeepsItRunning();
};

void TestSharedTick::runsOnlyWhileSubscribed() {
    FakeClock clock;
    SharedTick tick(clock);
    QVERIFY(!tick.isRunning());
    {
        TickSubscription first = tick.subscribe();
        TickSubscription second = tick.subscribe();
        QCOMPARE(tick.subscriberCount(), 2);
        first.reset();
        QVERIFY(tick.isRunning());
    }
    QVERIFY(!tick.isRunning());
    QVERIFY(!tick.armedWait());
    // A fire without subscribers re-arms nothing.
    tick.fire();
    QVERIFY(!tick.armedWait());
}

void TestSharedTick::firesOnTheWallClockSecond_data() {
    QTest::addColumn<qint64>("intoSecond");
    QTest::addColumn<qint64>("maxWait");
    // Just after the next second begins, never a whole second late.
    QTest::newRow("900 ms in") << qint64(900) << qint64(150);
    QTest::newRow("on the second") << qint64(0) << qint64(1050);
    QTest::newRow("1 ms in") << qint64(1) << qint64(1050);
}

void TestSharedTick::firesOnTheWallClockSecond() {
    QFETCH(qint64, intoSecond);
    QFETCH(qint64, maxWait);
    FakeClock clock(
        QDateTime::fromMSecsSinceEpoch(1'700'000'000'000 + intoSecond, QTimeZone::utc()));
    SharedTick tick(clock);
    const TickSubscription running = tick.subscribe();
    const auto wait = tick.armedWait();
    QVERIFY(wait);
    // The tick lands in the next second of the clock, and not much after it began.
    const qint64 landsAt = clock.now().toMSecsSinceEpoch() + wait->count();
    QCOMPARE(landsAt / 1000, clock.now().toMSecsSinceEpoch() / 1000 + 1);
    QVERIFY2(wait->count() <= maxWait, qPrintable(QString::number(wait->count())));
    // Each tick arms the next from the clock's time then.
    clock.advanceMSecs(wait->count());
    tick.fire();
    QCOMPARE(clock.now().toMSecsSinceEpoch() + tick.armedWait()->count(),
             (clock.now().toMSecsSinceEpoch() / 1000 + 1) * 1000 +
                 (landsAt - landsAt / 1000 * 1000));
}

void TestSharedTick::deliversTheClockTime() {
    FakeClock clock;
    SharedTick tick(clock);
    QSignalSpy ticks(&tick, &SharedTick::ticked);
    const TickSubscription running = tick.subscribe();
    clock.advance(7);
    tick.fire();
    QCOMPARE(ticks.count(), 1);
    QCOMPARE(ticks.at(0).at(0).toDateTime(), clock.now());
}

void TestSharedTick::movedSubscriptionKeepsItRunning() {
    FakeClock clock;
    SharedTick tick(clock);
    TickSubscription outer;
    {
        TickSubscription inner = tick.subscribe();
        outer = std::move(inner);
    }
    QCOMPARE(tick.subscriberCount(), 1);
    outer = TickSubscription();
    QVERIFY(!tick.isRunning());
}

QTEST_GUILESS_MAIN(TestSharedTick)
#include "tst_sharedtick.moc"
