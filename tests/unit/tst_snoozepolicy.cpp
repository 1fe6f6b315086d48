#include "core/state/snoozepolicy.h"

#include <QTest>

using namespace quillmere;

namespace {

Bar bar(qint64 current, qint64 maximum) {
    Bar b;
    b.current = current;
    b.maximum = maximum;
    return b;
}

// Every bar at the same fill, so a row names only the one it is about.
Bars allBars(qint64 energy, qint64 nerve = 50, qint64 happy = 5000, qint64 life = 100) {
    return {bar(energy, 150), bar(nerve, 50), bar(life, 100), bar(happy, 5000)};
}

TornResponse reply(const std::optional<Bars> &bars, const std::optional<Cooldowns> &cooldowns) {
    TornResponse r;
    if (bars) {
        r.energy = bars->energy;
        r.nerve = bars->nerve;
        r.happy = bars->happy;
        r.life = bars->life;
    }
    r.cooldowns = cooldowns;
    return r;
}

// Energy at 100 and nerve at 100, both enabled, as built in; happy and life at 50.
QList<NotificationRule> rules() {
    return {
        {QStringLiteral("energy_full"), NotificationRule::BarType::energy, 100, true, {}},
        {QStringLiteral("energy_half"), NotificationRule::BarType::energy, 50, false, {}},
        {QStringLiteral("nerve_full"), NotificationRule::BarType::nerve, 100, true, {}},
        {QStringLiteral("happy_half"), NotificationRule::BarType::happy, 50, true, {}},
        {QStringLiteral("life_half"), NotificationRule::BarType::life, 50, true, {}},
    };
}

} // namespace

Q_DECLARE_METATYPE(std::optional<Bars>)
Q_DECLARE_METATYPE(std::optional<Cooldowns>)

class TestSnoozePolicy : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void lapsed_data() {
        QTest::addColumn<std::optional<Bars>>("previousBars");
        QTest::addColumn<std::optional<Bars>>("newBars");
        QTest::addColumn<std::optional<Cooldowns>>("cooldowns");
        QTest::addColumn<QStringList>("lapsed");

        const Cooldowns ready{0, 0, 0};
        QTest::newRow("everything still holds")
            << std::optional(allBars(150)) << std::optional(allBars(150)) << std::optional(ready)
            << QStringList{};
        QTest::newRow("energy spent below its threshold")
            << std::optional(allBars(150)) << std::optional(allBars(25)) << std::optional(ready)
            << QStringList{QStringLiteral("snooze_energy")};
        // Over the maximum and then spent, still at 100 %: it was used.
        QTest::newRow("energy spent yet still full")
            << std::optional(allBars(175)) << std::optional(allBars(150)) << std::optional(ready)
            << QStringList{QStringLiteral("snooze_energy")};
        QTest::newRow("energy still rising")
            << std::optional(allBars(150)) << std::optional(allBars(160)) << std::optional(ready)
            << QStringList{};
        // The first reply after a restart has nothing to compare with; the thresholds decide.
        QTest::newRow("after a restart, below every threshold")
            << std::optional<Bars>() << std::optional(allBars(140)) << std::optional(ready)
            << QStringList{QStringLiteral("snooze_energy")};
        QTest::newRow("after a restart, still full")
            << std::optional<Bars>() << std::optional(allBars(150)) << std::optional(ready)
            << QStringList{};
        QTest::newRow("nerve spent")
            << std::optional(allBars(150)) << std::optional(allBars(150, 10))
            << std::optional(ready) << QStringList{QStringLiteral("snooze_nerve")};
        QTest::newRow("happy and life below their thresholds")
            << std::optional(allBars(150, 50, 5000, 100))
            << std::optional(allBars(150, 50, 2000, 40)) << std::optional(ready)
            << QStringList{QStringLiteral("snooze_happy"), QStringLiteral("snooze_life")};
        QTest::newRow("drug cooldown running again")
            << std::optional(allBars(150)) << std::optional(allBars(150))
            << std::optional(Cooldowns{3600, 0, 0})
            << QStringList{QStringLiteral("snooze_drugReady")};
        QTest::newRow("every cooldown running")
            << std::optional(allBars(150)) << std::optional(allBars(150))
            << std::optional(Cooldowns{1, 2, 3})
            << QStringList{QStringLiteral("snooze_drugReady"),
                           QStringLiteral("snooze_medicalReady"),
                           QStringLiteral("snooze_boosterReady")};
        // A reply without the blocks says nothing about them.
        QTest::newRow("no bars, no cooldowns")
            << std::optional(allBars(150)) << std::optional<Bars>() << std::optional<Cooldowns>()
            << QStringList{};
    }

    void lapsed() {
        QFETCH(std::optional<Bars>, previousBars);
        QFETCH(std::optional<Bars>, newBars);
        QFETCH(std::optional<Cooldowns>, cooldowns);
        QFETCH(QStringList, lapsed);
        ChangeSnapshots previous;
        previous.bars = previousBars;
        QCOMPARE(lapsedSnoozes(previous, reply(newBars, cooldowns), rules()), lapsed);
    }

    void barWithoutAnEnabledRuleLapses() {
        // Switched off after the snooze: nothing says it is still wanted.
        QList<NotificationRule> list = rules();
        list[0].enabled = false;
        ChangeSnapshots previous;
        previous.bars = allBars(150);
        QCOMPARE(lapsedSnoozes(previous, reply(allBars(150), Cooldowns{}), list),
                 QStringList{QStringLiteral("snooze_energy")});
    }
};

QTEST_GUILESS_MAIN(TestSnoozePolicy)
#include "tst_snoozepolicy.moc"
