#include "core/state/changedetector.h"

#include <QTest>

using namespace quillmere;

using Actions = QList<quillmere::ChangeAction>;
using Rules = QList<quillmere::NotificationRule>;

Q_DECLARE_METATYPE(std::optional<quillmere::TornResponse>)
Q_DECLARE_METATYPE(quillmere::TornResponse)
Q_DECLARE_METATYPE(Actions)
Q_DECLARE_METATYPE(Rules)

namespace {

const QDateTime now(QDate(2024, 5, 1), QTime(18, 0), Qt::UTC);

// Emoji as UTF-8 bytes, so the expected texts do not share their spelling with the code.
const char zap[] = "\xE2\x9A\xA1\xEF\xB8\x8F";
const char flexedBiceps[] = "\xF0\x9F\x92\xAA";
const char smile[] = "\xF0\x9F\x98\x8A";
const char heart[] = "\xE2\x9D\xA4\xEF\xB8\x8F";
const char pill[] = "\xF0\x9F\x92\x8A";
const char hospital[] = "\xF0\x9F\x8F\xA5";
const char rocket[] = "\xF0\x9F\x9A\x80";
const char warning[] = "\xE2\x9A\xA0\xEF\xB8\x8F";
const char party[] = "\xF0\x9F\x8E\x89";

Bar bar(qint64 current, qint64 maximum) {
    Bar b;
    b.current = current;
    b.maximum = maximum;
    return b;
}

// Builds user replies block by block.
struct Reply {
    TornResponse r;

    // All four bars; the ones not named stay at values no rule reacts to between two replies.
    Reply bars(Bar energy, Bar nerve = bar(10, 50), Bar happy = bar(100, 5000),
               Bar life = bar(500, 500)) const {
        Reply next = *this;
        next.r.energy = energy;
        next.r.nerve = nerve;
        next.r.happy = happy;
        next.r.life = life;
        return next;
    }
    Reply withoutHappy() const {
        Reply next = *this;
        next.r.happy.reset();
        return next;
    }
    Reply cooldowns(qint64 drug, qint64 medical, qint64 booster) const {
        Reply next = *this;
        next.r.cooldowns = Cooldowns{drug, medical, booster};
        return next;
    }
    Reply travel(std::optional<QString> destination, std::optional<qint64> timeLeft) const {
        Reply next = *this;
        Travel t;
        t.destination = std::move(destination);
        t.timeLeft = timeLeft;
        if (timeLeft && *timeLeft > 0)
            t.timestamp = now.toSecsSinceEpoch() + *timeLeft;
        next.r.travel = t;
        return next;
    }
    Reply status(std::optional<QString> state) const {
        Reply next = *this;
        Status s;
        s.state = std::move(state);
        next.r.status = s;
        return next;
    }
    Reply chain(qint64 current, std::optional<qint64> timeout) const {
        Reply next = *this;
        Chain c;
        c.current = current;
        c.maximum = 100;
        c.timeout = timeout;
        next.r.chain = c;
        return next;
    }
    operator TornResponse() const { return r; }
};

const std::optional<TornResponse> firstReply;

ChangeAction post(const QByteArray &title, const QByteArray &body, NotificationType type) {
    return PostNotification{QString::fromUtf8(title), QString::fromUtf8(body), type};
}

ChangeAction sound(NotificationSound s) {
    return PlaySound{s};
}

ChangeAction schedule(const TornResponse &reply) {
    return ScheduleTravelAlerts{*reply.travel};
}

QString describe(const ChangeAction &action) {
    if (const auto *p = std::get_if<PostNotification>(&action))
        return QStringLiteral("post %1: %2 | %3").arg(toString(p->type), p->title, p->body);
    if (const auto *s = std::get_if<PlaySound>(&action))
        return QStringLiteral("sound %1").arg(toString(s->sound));
    if (std::holds_alternative<CancelTravelAlerts>(action))
        return QStringLiteral("cancel travel alerts");
    const auto &t = std::get<ScheduleTravelAlerts>(action).travel;
    return QStringLiteral("schedule %1 %2")
        .arg(t.destination.value_or(QStringLiteral("-")))
        .arg(t.timeLeft.value_or(-1));
}

QStringList describe(const Actions &actions) {
    QStringList lines;
    for (const auto &action : actions)
        lines.append(describe(action));
    return lines;
}

Rules rulesWith(const QString &id, bool enabled,
                const QString &soundName = QStringLiteral("default")) {
    Rules rules = NotificationRule::defaults();
    for (auto &rule : rules) {
        if (rule.id == id) {
            rule.enabled = enabled;
            rule.soundName = soundName;
        }
    }
    return rules;
}

NotificationRule rule(const char *id, NotificationRule::BarType type, qint64 threshold,
                      bool enabled, const char *soundName) {
    return {QLatin1String(id), type, threshold, enabled, QLatin1String(soundName)};
}

} // namespace

class TestChangeDetector final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void changes_data();
    void changes();
    void repeatedReplies();
    void chainBonusSoon_data();
    void chainBonusSoon();
    void chainBonusText();
    void snapshots();
};

void TestChangeDetector::changes_data() {
    QTest::addColumn<std::optional<TornResponse>>("previous");
    QTest::addColumn<TornResponse>("current");
    QTest::addColumn<Rules>("rules");
    QTest::addColumn<int>("fetchedSecondsAgo");
    QTest::addColumn<Actions>("expected");

    using BT = NotificationRule::BarType;
    const Rules defaults = NotificationRule::defaults();
    const Reply base;
    const QByteArray energy100 = QByteArray("Energy 100%! ") + zap;

    // --- first reply after start ---
    const Reply everythingReady =
        base.bars(bar(150, 150), bar(50, 50), bar(5000, 5000), bar(500, 500))
            .cooldowns(0, 0, 0)
            .status(QStringLiteral("Okay"));
    QTest::newRow("first reply: full bars, ready cooldowns, okay")
        << firstReply << TornResponse(everythingReady) << defaults << 0 << Actions{};
    QTest::newRow("first reply: chain about to break")
        << firstReply << TornResponse(everythingReady.chain(12, 30)) << defaults << 0
        << Actions{post(QByteArray("Chain Expiring! ") + warning, "Chain timeout in 30 seconds!",
                        NotificationType::chainExpiring)};
    const Reply inFlight = everythingReady.travel(QStringLiteral("Mexico"), 900);
    QTest::newRow("first reply: already flying")
        << firstReply << TornResponse(inFlight) << defaults << 0 << Actions{schedule(inFlight)};
    QTest::newRow("first reply: abroad, not flying")
        << firstReply << TornResponse(everythingReady.travel(QStringLiteral("Mexico"), 0))
        << defaults << 0 << Actions{};

    // --- bars ---
    QTest::newRow("energy rises to full")
        << std::optional<TornResponse>(base.bars(bar(140, 150)))
        << TornResponse(base.bars(bar(150, 150))) << defaults << 0
        << Actions{post(energy100, "Energy is now at 150/150", NotificationType::energy),
                   sound(NotificationSound::defaultSound)};
    QTest::newRow("energy already full")
        << std::optional<TornResponse>(base.bars(bar(150, 150)))
        << TornResponse(base.bars(bar(160, 150))) << defaults << 0 << Actions{};
    QTest::newRow("energy falls below full")
        << std::optional<TornResponse>(base.bars(bar(150, 150)))
        << TornResponse(base.bars(bar(20, 150))) << defaults << 0 << Actions{};
    QTest::newRow("disabled rule stays quiet")
        << std::optional<TornResponse>(base.bars(bar(140, 150)))
        << TornResponse(base.bars(bar(150, 150))) << rulesWith(QStringLiteral("energy_full"), false)
        << 0 << Actions{};

    const Rules lifeRule = rulesWith(QStringLiteral("life_low"), true);
    const QByteArray life20 = QByteArray("Life 20%! ") + heart;
    QTest::newRow("life rises past 20%")
        << std::optional<TornResponse>(
               base.bars(bar(10, 150), bar(10, 50), bar(100, 5000), bar(15, 100)))
        << TornResponse(base.bars(bar(10, 150), bar(10, 50), bar(100, 5000), bar(25, 100)))
        << lifeRule << 0
        << Actions{post(life20, "Life is now at 25/100", NotificationType::life),
                   sound(NotificationSound::defaultSound)};
    QTest::newRow("life falls past 20%")
        << std::optional<TornResponse>(
               base.bars(bar(10, 150), bar(10, 50), bar(100, 5000), bar(25, 100)))
        << TornResponse(base.bars(bar(10, 150), bar(10, 50), bar(100, 5000), bar(15, 100)))
        << lifeRule << 0 << Actions{};
    QTest::newRow("maximum 0 counts as 0%")
        << std::optional<TornResponse>(
               base.bars(bar(10, 150), bar(10, 50), bar(100, 5000), bar(50, 0)))
        << TornResponse(base.bars(bar(10, 150), bar(10, 50), bar(100, 5000), bar(20, 100)))
        << lifeRule << 0
        << Actions{post(life20, "Life is now at 20/100", NotificationType::life),
                   sound(NotificationSound::defaultSound)};

    const Rules everyBar{
        rule("e", BT::energy, 50, true, "Ping"),
        rule("n", BT::nerve, 50, true, "Glass"),
        rule("h", BT::happy, 50, true, "Hero"),
        rule("l", BT::life, 50, true, "Pop"),
    };
    QTest::newRow("every bar, in energy nerve happy life order")
        << std::optional<TornResponse>(
               base.bars(bar(0, 100), bar(0, 100), bar(0, 100), bar(0, 100)))
        << TornResponse(base.bars(bar(60, 100), bar(70, 100), bar(80, 100), bar(90, 100)))
        << everyBar << 0
        << Actions{post(QByteArray("Energy 50%! ") + zap, "Energy is now at 60/100",
                        NotificationType::energy),
                   sound(NotificationSound::Ping),
                   post(QByteArray("Nerve 50%! ") + flexedBiceps, "Nerve is now at 70/100",
                        NotificationType::nerve),
                   sound(NotificationSound::Glass),
                   post(QByteArray("Happy 50%! ") + smile, "Happy is now at 80/100",
                        NotificationType::happy),
                   sound(NotificationSound::Hero),
                   post(QByteArray("Life 50%! ") + heart, "Life is now at 90/100",
                        NotificationType::life),
                   sound(NotificationSound::Pop)};

    const Rules twoEnergyRules =
        rulesWith(QStringLiteral("energy_high"), true, QStringLiteral("Submarine"));
    QTest::newRow("two rules for one bar fire in list order")
        << std::optional<TornResponse>(base.bars(bar(70, 150)))
        << TornResponse(base.bars(bar(150, 150))) << twoEnergyRules << 0
        << Actions{post(energy100, "Energy is now at 150/150", NotificationType::energy),
                   sound(NotificationSound::defaultSound),
                   post(QByteArray("Energy 80%! ") + zap, "Energy is now at 150/150",
                        NotificationType::energy),
                   sound(NotificationSound::Submarine)};

    QTest::newRow("sound None is still asked for")
        << std::optional<TornResponse>(base.bars(bar(140, 150)))
        << TornResponse(base.bars(bar(150, 150)))
        << rulesWith(QStringLiteral("energy_full"), true, QStringLiteral("None")) << 0
        << Actions{post(energy100, "Energy is now at 150/150", NotificationType::energy),
                   sound(NotificationSound::None)};
    QTest::newRow("unknown sound name plays nothing extra")
        << std::optional<TornResponse>(base.bars(bar(140, 150)))
        << TornResponse(base.bars(bar(150, 150)))
        << rulesWith(QStringLiteral("energy_full"), true, QStringLiteral("ping")) << 0
        << Actions{post(energy100, "Energy is now at 150/150", NotificationType::energy)};

    QTest::newRow("new reply without all four bars")
        << std::optional<TornResponse>(base.bars(bar(140, 150)))
        << TornResponse(base.bars(bar(150, 150)).withoutHappy()) << defaults << 0 << Actions{};
    QTest::newRow("previous reply without all four bars")
        << std::optional<TornResponse>(base.bars(bar(140, 150)).withoutHappy())
        << TornResponse(base.bars(bar(150, 150))) << defaults << 0 << Actions{};

    // --- cooldowns ---
    const QByteArray drugReady = QByteArray("Drug Ready! ") + pill;
    QTest::newRow("drug cooldown ends")
        << std::optional<TornResponse>(base.cooldowns(3600, 0, 0))
        << TornResponse(base.cooldowns(0, 0, 0)) << defaults << 0
        << Actions{post(drugReady, "Drug cooldown has ended", NotificationType::drugReady)};
    QTest::newRow("drug cooldown stays ready")
        << std::optional<TornResponse>(base.cooldowns(0, 0, 0))
        << TornResponse(base.cooldowns(0, 0, 0)) << defaults << 0 << Actions{};
    QTest::newRow("drug cooldown runs down")
        << std::optional<TornResponse>(base.cooldowns(3600, 0, 0))
        << TornResponse(base.cooldowns(1800, 0, 0)) << defaults << 0 << Actions{};
    QTest::newRow("all three end together")
        << std::optional<TornResponse>(base.cooldowns(10, 20, 30))
        << TornResponse(base.cooldowns(0, 0, 0)) << defaults << 0
        << Actions{post(drugReady, "Drug cooldown has ended", NotificationType::drugReady),
                   post(QByteArray("Medical Ready! ") + hospital, "Medical cooldown has ended",
                        NotificationType::medicalReady),
                   post(QByteArray("Booster Ready! ") + rocket, "Booster cooldown has ended",
                        NotificationType::boosterReady)};
    QTest::newRow("no previous cooldowns")
        << std::optional<TornResponse>(base) << TornResponse(base.cooldowns(0, 0, 0)) << defaults
        << 0 << Actions{};

    // --- travel ---
    QTest::newRow("landed")
        << std::optional<TornResponse>(base.travel(QStringLiteral("Mexico"), 300))
        << TornResponse(base.travel(QStringLiteral("Mexico"), 0)) << defaults << 0
        << Actions{post("Landed!", "You have arrived in Mexico", NotificationType::landed),
                   CancelTravelAlerts{}};
    QTest::newRow("landed, no destination")
        << std::optional<TornResponse>(base.travel(QStringLiteral("Mexico"), 300))
        << TornResponse(base.travel(std::nullopt, 0)) << defaults << 0
        << Actions{post("Landed!", "You have arrived in destination", NotificationType::landed),
                   CancelTravelAlerts{}};
    QTest::newRow("landed, time left absent")
        << std::optional<TornResponse>(base.travel(QStringLiteral("Japan"), 300))
        << TornResponse(base.travel(QStringLiteral("Japan"), std::nullopt)) << defaults << 0
        << Actions{post("Landed!", "You have arrived in Japan", NotificationType::landed),
                   CancelTravelAlerts{}};
    const Reply takeOff = base.travel(QStringLiteral("China"), 14520);
    QTest::newRow("took off") << std::optional<TornResponse>(base.travel(QStringLiteral("Torn"), 0))
                              << TornResponse(takeOff) << defaults << 0
                              << Actions{schedule(takeOff)};
    QTest::newRow("still flying") << std::optional<TornResponse>(
                                         base.travel(QStringLiteral("China"), 14520))
                                  << TornResponse(base.travel(QStringLiteral("China"), 14000))
                                  << defaults << 0 << Actions{};
    QTest::newRow("still at home")
        << std::optional<TornResponse>(base.travel(QStringLiteral("Torn"), 0))
        << TornResponse(base.travel(QStringLiteral("Torn"), 0)) << defaults << 0 << Actions{};
    QTest::newRow("travel block gone")
        << std::optional<TornResponse>(base.travel(QStringLiteral("China"), 300))
        << TornResponse(base) << defaults << 0 << Actions{};
    QTest::newRow("travel seen again while flying")
        << std::optional<TornResponse>(base) << TornResponse(takeOff) << defaults << 0
        << Actions{schedule(takeOff)};

    // --- chain: the game's timeout is seconds left when the reply was made ---
    const QByteArray chainTitle = QByteArray("Chain Expiring! ") + warning;
    const auto chainPost = [&chainTitle](const char *seconds) {
        return post(chainTitle, QByteArray("Chain timeout in ") + seconds + " seconds!",
                    NotificationType::chainExpiring);
    };
    QTest::newRow("chain 59 seconds left")
        << std::optional<TornResponse>(base) << TornResponse(base.chain(5, 59)) << defaults << 0
        << Actions{chainPost("59")};
    QTest::newRow("chain 1 second left")
        << std::optional<TornResponse>(base) << TornResponse(base.chain(5, 1)) << defaults << 0
        << Actions{chainPost("1")};
    QTest::newRow("chain 60 seconds left")
        << std::optional<TornResponse>(base) << TornResponse(base.chain(5, 60)) << defaults << 0
        << Actions{};
    QTest::newRow("chain 180 seconds left")
        << std::optional<TornResponse>(base) << TornResponse(base.chain(5, 180)) << defaults << 0
        << Actions{};
    QTest::newRow("chain counted from the fetch")
        << std::optional<TornResponse>(base) << TornResponse(base.chain(5, 65)) << defaults << 10
        << Actions{chainPost("55")};
    QTest::newRow("chain ran out since the fetch")
        << std::optional<TornResponse>(base) << TornResponse(base.chain(5, 30)) << defaults << 30
        << Actions{};
    QTest::newRow("chain timeout as a Unix time")
        << std::optional<TornResponse>(base)
        << TornResponse(base.chain(5, now.toSecsSinceEpoch() + 25)) << defaults << 0
        << Actions{chainPost("25")};
    QTest::newRow("no chain running")
        << std::optional<TornResponse>(base) << TornResponse(base.chain(0, 30)) << defaults << 0
        << Actions{};
    QTest::newRow("chain without timeout")
        << std::optional<TornResponse>(base) << TornResponse(base.chain(5, std::nullopt))
        << defaults << 0 << Actions{};

    // --- status ---
    const ChangeAction released =
        post(QByteArray("Released! ") + party, "You are now free", NotificationType::released);
    QTest::newRow("out of hospital")
        << std::optional<TornResponse>(base.status(QStringLiteral("Hospital")))
        << TornResponse(base.status(QStringLiteral("Okay"))) << defaults << 0 << Actions{released};
    QTest::newRow("out of hospital, no state")
        << std::optional<TornResponse>(base.status(QStringLiteral("Hospital")))
        << TornResponse(base.status(std::nullopt)) << defaults << 0 << Actions{released};
    QTest::newRow("out of jail") << std::optional<TornResponse>(base.status(QStringLiteral("Jail")))
                                 << TornResponse(base.status(QStringLiteral("Okay"))) << defaults
                                 << 0 << Actions{released};
    QTest::newRow("traveling then okay")
        << std::optional<TornResponse>(base.status(QStringLiteral("Traveling")))
        << TornResponse(base.status(QStringLiteral("Okay"))) << defaults << 0 << Actions{};
    QTest::newRow("jail then lower-case jail")
        << std::optional<TornResponse>(base.status(QStringLiteral("Jail")))
        << TornResponse(base.status(QStringLiteral("jail"))) << defaults << 0 << Actions{};
    QTest::newRow("hospital to jail")
        << std::optional<TornResponse>(base.status(QStringLiteral("Hospital")))
        << TornResponse(base.status(QStringLiteral("Jail"))) << defaults << 0 << Actions{};
    QTest::newRow("previous state absent")
        << std::optional<TornResponse>(base.status(std::nullopt))
        << TornResponse(base.status(QStringLiteral("Okay"))) << defaults << 0 << Actions{};
    QTest::newRow("no previous status block")
        << std::optional<TornResponse>(base) << TornResponse(base.status(QStringLiteral("Okay")))
        << defaults << 0 << Actions{};

    // --- everything at once keeps block order ---
    const Reply before = base.bars(bar(140, 150))
                             .cooldowns(100, 0, 0)
                             .travel(QStringLiteral("UAE"), 20)
                             .status(QStringLiteral("Hospital"));
    const Reply after = base.bars(bar(150, 150))
                            .cooldowns(0, 0, 0)
                            .travel(QStringLiteral("UAE"), 0)
                            .status(QStringLiteral("Okay"))
                            .chain(40, 45);
    QTest::newRow("all blocks, in order")
        << std::optional<TornResponse>(before) << TornResponse(after) << defaults << 0
        << Actions{post(energy100, "Energy is now at 150/150", NotificationType::energy),
                   sound(NotificationSound::defaultSound),
                   post(drugReady, "Drug cooldown has ended", NotificationType::drugReady),
                   post("Landed!", "You have arrived in UAE", NotificationType::landed),
                   CancelTravelAlerts{},
                   chainPost("45"),
                   released};
}

void TestChangeDetector::changes() {
    QFETCH(std::optional<TornResponse>, previous);
    QFETCH(TornResponse, current);
    QFETCH(Rules, rules);
    QFETCH(int, fetchedSecondsAgo);
    QFETCH(Actions, expected);

    const ChangeSnapshots snapshots = previous ? snapshotsOf(*previous) : ChangeSnapshots{};
    const Actions actions =
        detectChanges(snapshots, current, rules, now.addSecs(-fetchedSecondsAgo), now);
    QCOMPARE(describe(actions), describe(expected));
    QVERIFY(actions == expected);
}

// The detector keeps nothing itself: feeding each reply's snapshots into the next comparison
// must behave like the running program.
void TestChangeDetector::repeatedReplies() {
    const Rules rules = NotificationRule::defaults();
    const Reply base;
    const QList<TornResponse> replies{
        base.bars(bar(140, 150)).chain(3, 30),
        base.bars(bar(150, 150)).chain(3, 30),
        base.bars(bar(150, 150)).chain(3, 30),
    };
    QList<int> energyPosts;
    QList<int> chainPosts;
    ChangeSnapshots snapshots;
    for (const TornResponse &reply : replies) {
        const Actions actions = detectChanges(snapshots, reply, rules, now, now);
        int energy = 0;
        int chain = 0;
        for (const auto &action : actions) {
            if (const auto *p = std::get_if<PostNotification>(&action)) {
                energy += p->type == NotificationType::energy;
                chain += p->type == NotificationType::chainExpiring;
            }
        }
        energyPosts.append(energy);
        chainPosts.append(chain);
        snapshots = snapshotsOf(reply);
    }
    QCOMPARE(energyPosts, (QList<int>{0, 1, 0}));
    QCOMPARE(chainPosts, (QList<int>{1, 1, 1}));
}

void TestChangeDetector::chainBonusSoon_data() {
    QTest::addColumn<QList<qint64>>("hits");
    QTest::addColumn<QList<int>>("posts");
    // Chain lengths of successive replies, and the bonus notifications each one raises.
    using Hits = QList<qint64>;
    using Posts = QList<int>;
    QTest::newRow("nearing 100, once") << Hits{90, 94, 95, 96, 99} << Posts{0, 0, 1, 0, 0};
    QTest::newRow("already close at start") << Hits{97, 98} << Posts{1, 0};
    QTest::newRow("bonuses under 100 stay quiet")
        << Hits{20, 21, 24, 45, 49} << Posts{0, 0, 0, 0, 0};
    QTest::newRow("on a bonus, the next is far") << Hits{96, 100, 101} << Posts{1, 0, 0};
    QTest::newRow("each bonus once") << Hits{96, 100, 245, 249} << Posts{1, 0, 1, 0};
    QTest::newRow("jumped over the window") << Hits{90, 101} << Posts{0, 0};
    QTest::newRow("broken chain warns again") << Hits{96, 0, 96} << Posts{1, 0, 1};
    QTest::newRow("the last bonus") << Hits{99'994, 99'995} << Posts{0, 1};
    QTest::newRow("nothing after the last") << Hits{100'000, 100'001} << Posts{0, 0};
}

void TestChangeDetector::chainBonusSoon() {
    QFETCH(QList<qint64>, hits);
    QFETCH(QList<int>, posts);
    const Rules rules = NotificationRule::defaults();
    ChangeSnapshots snapshots;
    QList<int> seen;
    for (const qint64 current : hits) {
        // Far from breaking, so only the bonus can speak.
        const TornResponse reply = Reply().chain(current, 600);
        int count = 0;
        for (const auto &action : detectChanges(snapshots, reply, rules, now, now)) {
            if (const auto *p = std::get_if<PostNotification>(&action))
                count += p->type == NotificationType::chainBonusSoon;
        }
        seen.append(count);
        snapshots = snapshotsOf(reply);
    }
    QCOMPARE(seen, posts);
}

void TestChangeDetector::chainBonusText() {
    const Actions actions = detectChanges(ChangeSnapshots{}, Reply().chain(96, 600),
                                          NotificationRule::defaults(), now, now);
    QCOMPARE(describe(actions),
             QStringList{
                 QStringLiteral("post chainBonusSoon: Chain Bonus Soon | Chain at 96: 4 to go to "
                                "the 100 bonus")});
}

void TestChangeDetector::snapshots() {
    const TornResponse full = Reply()
                                  .bars(bar(1, 2), bar(3, 4), bar(5, 6), bar(7, 8))
                                  .cooldowns(1, 2, 3)
                                  .travel(QStringLiteral("Canada"), 60)
                                  .status(QStringLiteral("Okay"))
                                  .chain(1, 10);
    const ChangeSnapshots taken = snapshotsOf(full);
    QVERIFY(taken.bars);
    QCOMPARE(taken.bars->energy, bar(1, 2));
    QCOMPARE(taken.bars->nerve, bar(3, 4));
    QCOMPARE(taken.bars->happy, bar(5, 6));
    QCOMPARE(taken.bars->life, bar(7, 8));
    QCOMPARE(taken.cooldowns, full.cooldowns);
    QCOMPARE(taken.travel, full.travel);
    QCOMPARE(taken.status, full.status);
    QCOMPARE(taken.chain, full.chain);

    const ChangeSnapshots partial = snapshotsOf(Reply().bars(bar(1, 2)).withoutHappy());
    QCOMPARE(partial, ChangeSnapshots{});
}

QTEST_GUILESS_MAIN(TestChangeDetector)
#include "tst_changedetector.moc"
