#include "core/util/sharedtick.h"
#include "support/fakeclock.h"

#include <QSignalSpy>
#include <QTest>

using namespace quillmere;

class TestSharedTick : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void runsOnlyWhileSubscribed();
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
    // A fire without subscribers re-arms nothing.
    QSignalSpy ticks(&tick, &SharedTick::ticked);
    QVERIFY(!ticks.wait(1200));
}

void TestSharedTick::firesOnTheWallClockSecond() {
    // The real timer, on a clock that stands 900 ms into a second: the first tick comes about
    // 100 ms later, not a whole second later.
    FakeClock clock(QDateTime::fromMSecsSinceEpoch(1'700'000'000'900, QTimeZone::utc()));
    SharedTick tick(clock);
    QSignalSpy ticks(&tick, &SharedTick::ticked);
    QElapsedTimer waited;
    waited.start();
    const TickSubscription running = tick.subscribe();
    QVERIFY(ticks.wait(2000));
    QVERIFY2(waited.elapsed() < 800, qPrintable(QString::number(waited.elapsed())));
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
