#include "core/state/appstate.h"
#include "support/appstateharness.h"
#include "support/userreply.h"
#include "ui/screens/statusscreen.h"
#include "ui/widgets/busyindicator.h"
#include "ui/widgets/chainview.h"
#include "ui/widgets/clampedlabel.h"
#include "ui/widgets/cooldownitem.h"
#include "ui/widgets/eventsview.h"
#include "ui/widgets/fitscrollarea.h"
#include "ui/widgets/livecooldownitem.h"
#include "ui/widgets/progressbarview.h"
#include "ui/widgets/roundedpanel.h"
#include "ui/widgets/statusbadgesview.h"
#include "ui/widgets/symbolbutton.h"
#include "ui/widgets/themedlabel.h"
#include "ui/window/panelwindow.h"

#include <QAccessible>
#include <QJsonObject>
#include <QLayout>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>

#include <memory>

using namespace quillmere;

Q_DECLARE_METATYPE(quillmere::NamedColor)

namespace {

// A Status screen over a state object fed by the loopback game server.
struct Screen {
    explicit Screen(const UserReply &reply) { serve(reply); }
    explicit Screen(const LoopbackReply &reply) {
        harness.server.setReply(QStringLiteral("user/"), reply);
    }

    void serve(const UserReply &reply) {
        harness.server.setReply(QStringLiteral("user/"), LoopbackReply::json(reply.bytes()));
    }
    // Polls once, then builds and shows the screen at the panel's width.
    bool open() {
        harness.makeState();
        if (!harness.refresh())
            return false;
        screen = std::make_unique<StatusScreen>(harness.screenContext());
        screen->resize(320, 900);
        screen->show();
        return QTest::qWaitForWindowExposed(screen.get());
    }
    template <typename T = QWidget> T *find(const QString &name) const {
        T *child = screen->findChild<T *>(name);
        if (!child)
            qWarning("no child named %s", qPrintable(name));
        return child;
    }
    bool shown(const QString &name) const {
        const QWidget *child = find(name);
        return child && child->isVisibleTo(screen.get());
    }
    QString text(const QString &name) const {
        const auto *label = find<QLabel>(name);
        return label ? label->text() : QString();
    }
    QDateTime now() const { return harness.clock.now(); }
    qint64 nowSeconds() const { return now().toSecsSinceEpoch(); }

    AppStateHarness harness;
    std::unique_ptr<StatusScreen> screen;
};

QString accessibleText(QObject *object, QAccessible::Text which) {
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(object);
    return iface ? iface->text(which) : QStringLiteral("<no interface>");
}

const QStringList dataSections{
    QStringLiteral("statusBadgesWidget"), QStringLiteral("chainViewWidget"),
    QStringLiteral("travelCardWidget"),   QStringLiteral("barsWidget"),
    QStringLiteral("cooldownsWidget"),    QStringLiteral("messagesButton"),
    QStringLiteral("eventsViewWidget"),
};

} // namespace

class TestStatusScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void noDataShowsHeaderErrorAndQuickLinksOnly();
    void headerNeedsBothNameAndId_data();
    void headerNeedsBothNameAndId();
    void fullReplyShowsEverySectionReadably();
    void threeBarsShowNoBarsSection();
    void travelCard_data();
    void travelCard();
    void travelCardFollowsTheCountdownInPlace();
    void hospitalBadgeShowsTimeLeft();
    void releaseCountsDownAndGoesAtZero_data();
    void releaseCountsDownAndGoesAtZero();
    void badgesOnlyForHospitalAndJail_data();
    void badgesOnlyForHospitalAndJail();
    void chainCard_data();
    void chainCard();
    void chainPastTheLastBonusNamesNone();
    void chainCountsFromTheReplyAndTicksInPlace();
    void chainTimeStaysFlushAsItNarrows();
    void chainCooldownNote();
    void eightEventsShowFive();
    void unreadMessages_data();
    void unreadMessages();
    void cooldownAnchoredAtAPollLongAgoIsReady();
    void liveCooldownsTickOnlyWhileVisible();
    void settledScreenHoldsNoTick();
    void hiddenPanelOrOtherTabHoldsNoTick();
    void timeToFullCountsDown();
    void refreshTurnsIntoSpinnerWhileLoading();
    void newReplyUpdatesInPlaceKeepingScroll();
    void quickLinksOpenTheirPages();
};

void TestStatusScreen::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
}

void TestStatusScreen::noDataShowsHeaderErrorAndQuickLinksOnly() {
    Screen s(LoopbackReply::fixture(QStringLiteral("error-2-incorrect-key.json")));
    QVERIFY(s.open());
    QVERIFY(!s.harness.state->data());
    QVERIFY(s.shown(QStringLiteral("statusTitleLabel")));
    QTRY_VERIFY(!s.harness.state->isLoading());
    QCOMPARE(s.text(QStringLiteral("statusTitleLabel")), QStringLiteral("Torn Status"));
    QVERIFY(!s.shown(QStringLiteral("playerNameLabel")));
    QVERIFY(s.shown(QStringLiteral("refreshButton")));
    QVERIFY(s.shown(QStringLiteral("errorRowWidget")));
    QCOMPARE(s.text(QStringLiteral("errorLabel")), QStringLiteral("API Error: Incorrect key"));
    for (const QString &section : dataSections)
        QVERIFY2(!s.shown(section), qPrintable(section));
    QVERIFY(s.shown(QStringLiteral("quickLinksWidget")));
    const auto links = s.screen->findChildren<SymbolButton *>(QStringLiteral("quickLinkButton"));
    QCOMPARE(links.size(), s.harness.parts->shortcuts.shortcuts().size());
    QVERIFY(!links.isEmpty());
}

void TestStatusScreen::headerNeedsBothNameAndId_data() {
    QTest::addColumn<QString>("dropped");
    QTest::addColumn<bool>("named");
    QTest::newRow("name and id") << QString() << true;
    QTest::newRow("no id") << QStringLiteral("player_id") << false;
    QTest::newRow("no name") << QStringLiteral("name") << false;
}

void TestStatusScreen::headerNeedsBothNameAndId() {
    QFETCH(QString, dropped);
    QFETCH(bool, named);
    UserReply reply = UserReply::combined();
    if (!dropped.isEmpty())
        reply.remove(dropped);
    Screen s(reply);
    QVERIFY(s.open());
    QCOMPARE(s.shown(QStringLiteral("playerNameLabel")), named);
    QCOMPARE(s.shown(QStringLiteral("statusTitleLabel")), !named);
    if (named) {
        QCOMPARE(s.text(QStringLiteral("playerNameLabel")), QStringLiteral("microdust"));
        QCOMPARE(s.text(QStringLiteral("playerIdLabel")), QStringLiteral("[2587304]"));
    }
}

void TestStatusScreen::fullReplyShowsEverySectionReadably() {
    Screen s(UserReply::combined());
    s.serve(UserReply::combined()
                .events(3, s.now())
                .messages(2)
                .chain(7, 10, 200)
                .status(QStringLiteral("Jail"), s.nowSeconds() + 600)
                .set(QStringLiteral("cooldowns"), QJsonObject{{QStringLiteral("drug"), 12120},
                                                              {QStringLiteral("medical"), 0},
                                                              {QStringLiteral("booster"), 11543}}));
    QVERIFY(s.open());
    for (const QString &section : dataSections) {
        if (section != QStringLiteral("travelCardWidget"))
            QVERIFY2(s.shown(section), qPrintable(section));
    }

    // Bars in their order, each read as name and value.
    const QStringList bars{QStringLiteral("energyBarWidget"), QStringLiteral("nerveBarWidget"),
                           QStringLiteral("happyBarWidget"), QStringLiteral("lifeBarWidget")};
    const QStringList names{QStringLiteral("Energy"), QStringLiteral("Nerve"),
                            QStringLiteral("Happy"), QStringLiteral("Life")};
    const QStringList values{QStringLiteral("125/150"), QStringLiteral("52/61"),
                             QStringLiteral("4977/5025"), QStringLiteral("1181/1181")};
    int lastY = -1;
    for (int i = 0; i < bars.size(); ++i) {
        auto *bar = s.find<ProgressBarView>(bars[i]);
        QVERIFY(bar);
        QVERIFY(bar->y() > lastY);
        lastY = bar->y();
        QCOMPARE(accessibleText(bar, QAccessible::Name), names[i]);
        QCOMPARE(accessibleText(bar, QAccessible::Value), values[i]);
        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(bar);
        QCOMPARE(node->role(), QAccessible::ProgressBar);
        QCOMPARE(bar->valueLabel()->text(), values[i]);
        // Read as a gauge: numbers through the value interface, and "125 of 150" spoken.
        QAccessibleValueInterface *value = node->valueInterface();
        QVERIFY2(value, qPrintable(names[i]));
        const QStringList parts = values[i].split(QLatin1Char('/'));
        QCOMPARE(value->currentValue().toLongLong(), parts[0].toLongLong());
        QCOMPARE(value->minimumValue().toLongLong(), 0);
        QCOMPARE(value->maximumValue().toLongLong(), parts[1].toLongLong());
        QCOMPARE(node->text(QAccessible::Description),
                 parts[0] + QStringLiteral(" of ") + parts[1]);
    }
    // Full bar: value in the bar colour and bold; others secondary.
    auto *life = s.find<ProgressBarView>(QStringLiteral("lifeBarWidget"));
    QCOMPARE(life->valueLabel()->colorRole(), std::optional(NamedColor::blue));
    QVERIFY(life->valueLabel()->font().bold());
    auto *energy = s.find<ProgressBarView>(QStringLiteral("energyBarWidget"));
    QCOMPARE(energy->valueLabel()->colorRole(), std::optional(NamedColor::secondary));
    QVERIFY(!energy->valueLabel()->font().bold());

    // Cooldowns are live (the poll time is known) and read as name and time.
    auto *drug = s.find<LiveCooldownItem>(QStringLiteral("drugLiveCooldownWidget"));
    QVERIFY(drug && drug->isVisibleTo(s.screen.get()));
    QVERIFY(!s.shown(QStringLiteral("drugCooldownWidget")));
    QCOMPARE(drug->item()->timeLabel()->text(), QStringLiteral("3:22:00"));
    // The name carries the state, so a screen reader walking the row hears it.
    QCOMPARE(accessibleText(drug->item(), QAccessible::Name), QStringLiteral("Drug: 3:22:00 left"));
    QCOMPARE(accessibleText(drug->item(), QAccessible::Value), QStringLiteral("3:22:00"));
    auto *medical = s.find<LiveCooldownItem>(QStringLiteral("medicalLiveCooldownWidget"));
    QCOMPARE(medical->item()->timeLabel()->text(), QStringLiteral("Ready"));
    QCOMPARE(accessibleText(medical->item(), QAccessible::Name), QStringLiteral("Medical: Ready"));
    QCOMPARE(drug->item()->nameLabel()->colorRole(), std::optional(NamedColor::orange));

    // Jail badge, chain card and the refresh button are named for screen readers.
    auto *badges = s.find<StatusBadgesView>(QStringLiteral("statusBadgesWidget"));
    QVERIFY(badges->jailBadge()->isVisibleTo(s.screen.get()));
    QVERIFY(!badges->hospitalBadge()->isVisibleTo(s.screen.get()));
    QCOMPARE(accessibleText(badges->jailBadge(), QAccessible::Name), QStringLiteral("Jail"));
    QVERIFY(accessibleText(badges->jailBadge(), QAccessible::Value)
                .startsWith(QStringLiteral("10:00, Out at ")));
    auto *chain = s.find<ChainView>(QStringLiteral("chainViewWidget"));
    QCOMPARE(accessibleText(chain->card(), QAccessible::Value),
             QStringLiteral("Chain: 7/10, 3:20, Next bonus: 10 (3 to go)"));
    QCOMPARE(accessibleText(s.find(QStringLiteral("refreshButton")), QAccessible::Name),
             QStringLiteral("Refresh"));
    QCOMPARE(accessibleText(s.find(QStringLiteral("messagesButton")), QAccessible::Name),
             QStringLiteral("2 unread messages"));

    // Event rows: text without markup, read whole.
    auto *events = s.find<EventsView>(QStringLiteral("eventsViewWidget"));
    QCOMPARE(events->shownCount(), 3);
    QCOMPARE(accessibleText(events->textLabel(0), QAccessible::Name),
             QStringLiteral("jgolla gave $1,000,000 to you from NPO - Strength"));
    QCOMPARE(events->ageLabel(0)->text(), QStringLiteral("now"));
    QCOMPARE(events->ageLabel(2)->text(), QStringLiteral("2m"));
    QVERIFY(!events->emptyLabel()->isVisibleTo(s.screen.get()));
}

void TestStatusScreen::threeBarsShowNoBarsSection() {
    Screen s(UserReply::combined().remove(QStringLiteral("happy")));
    QVERIFY(s.open());
    QVERIFY(!s.shown(QStringLiteral("barsWidget")));
    QVERIFY(s.shown(QStringLiteral("cooldownsWidget")));
}

void TestStatusScreen::travelCard_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<bool>("card");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("arrivalRow");
    QTest::newRow("at home") << "home"
                             << "Torn" << false << QString() << false;
    QTest::newRow("abroad") << "abroad"
                            << "Japan" << true << "In Japan" << false;
    QTest::newRow("flying") << "flying"
                            << "Mexico" << true << "Traveling to Mexico" << true;
    QTest::newRow("flying nowhere known") << "flying"
                                          << "" << true << "Traveling to Unknown" << true;
}

void TestStatusScreen::travelCard() {
    QFETCH(QString, kind);
    QFETCH(QString, destination);
    QFETCH(bool, card);
    QFETCH(QString, title);
    QFETCH(bool, arrivalRow);
    Screen s(UserReply::combined());
    if (kind == QLatin1String("abroad"))
        s.serve(UserReply::combined().abroad(destination));
    else if (kind == QLatin1String("flying"))
        s.serve(UserReply::combined().flying(destination, s.now(), 754, 1560));
    QVERIFY(s.open());
    QCOMPARE(s.shown(QStringLiteral("travelCardWidget")), card);
    if (!card)
        return;
    QCOMPARE(s.text(QStringLiteral("travelTitleLabel")), title);
    QCOMPARE(s.shown(QStringLiteral("travelCountdownLabel")), arrivalRow);
    const QString countdown = arrivalRow ? QStringLiteral("12:34") : QString();
    if (arrivalRow)
        QCOMPARE(s.text(QStringLiteral("travelCountdownLabel")), countdown);
    auto *travelCard = s.find(QStringLiteral("travelCardWidget"));
    QCOMPARE(accessibleText(travelCard, QAccessible::Name), title);
    QCOMPARE(accessibleText(travelCard, QAccessible::Value), countdown);
}

void TestStatusScreen::travelCardFollowsTheCountdownInPlace() {
    Screen s(UserReply::combined());
    s.serve(UserReply::combined().flying(QStringLiteral("Mexico"), s.now(), 60, 1560));
    QVERIFY(s.open());
    auto *countdown = s.find<QLabel>(QStringLiteral("travelCountdownLabel"));
    QCOMPARE(countdown->text(), QStringLiteral("1:00"));
    // The landing instant passes before the next poll: the countdown reads Ready.
    s.harness.clock.advance(75);
    QVERIFY(s.harness.refresh());
    QCOMPARE(s.harness.state->travelSecondsRemaining(), 0);
    QCOMPARE(s.find<QLabel>(QStringLiteral("travelCountdownLabel")), countdown);
    QCOMPARE(countdown->text(), QStringLiteral("Ready"));
}

void TestStatusScreen::hospitalBadgeShowsTimeLeft() {
    Screen s(UserReply::combined());
    const qint64 until = s.nowSeconds() + 2 * 3600 + 3 * 60 + 4;
    s.serve(UserReply::combined().status(QStringLiteral("Hospital"), until));
    QVERIFY(s.open());
    auto *badges = s.find<StatusBadgesView>(QStringLiteral("statusBadgesWidget"));
    QVERIFY(badges->isVisibleTo(s.screen.get()));
    QVERIFY(badges->hospitalBadge()->isVisibleTo(s.screen.get()));
    QVERIFY(!badges->jailBadge()->isVisibleTo(s.screen.get()));
    QCOMPARE(badges->hospitalTimeLabel()->text(), QStringLiteral("2:03:04"));
    const QString out =
        QStringLiteral("Out at ") +
        QLocale().toString(QDateTime::fromSecsSinceEpoch(until).toLocalTime().time(),
                           QLocale::ShortFormat);
    QCOMPARE(badges->hospitalOutLabel()->text(), out);
    QVERIFY(badges->hospitalOutLabel()->isVisibleTo(s.screen.get()));
    QCOMPARE(accessibleText(badges->hospitalBadge(), QAccessible::Name),
             QStringLiteral("Hospital"));
    QCOMPARE(accessibleText(badges->hospitalBadge(), QAccessible::Value),
             QStringLiteral("2:03:04, ") + out);
}

void TestStatusScreen::releaseCountsDownAndGoesAtZero_data() {
    QTest::addColumn<QString>("state");
    QTest::newRow("hospital") << QStringLiteral("Hospital");
    QTest::newRow("jail") << QStringLiteral("Jail");
}

void TestStatusScreen::releaseCountsDownAndGoesAtZero() {
    QFETCH(QString, state);
    Screen s(UserReply::combined());
    s.serve(UserReply::combined().status(state, s.nowSeconds() + 62));
    QVERIFY(s.open());
    auto *badges = s.find<StatusBadgesView>(QStringLiteral("statusBadgesWidget"));
    const bool hospital = state == QStringLiteral("Hospital");
    ThemedLabel *time = hospital ? badges->hospitalTimeLabel() : badges->jailTimeLabel();
    RoundedPanel *badge = hospital ? badges->hospitalBadge() : badges->jailBadge();
    QCOMPARE(time->text(), QStringLiteral("1:02"));
    QVERIFY(badges->isTicking());
    // Between polls the badge follows the clock, not the last reply.
    s.harness.clock.advance(2);
    s.harness.tick.fire();
    QCOMPARE(time->text(), QStringLiteral("1:00"));
    QVERIFY(accessibleText(badge, QAccessible::Value).startsWith(QStringLiteral("1:00, Out at ")));
    s.harness.clock.advance(59);
    s.harness.tick.fire();
    QCOMPARE(time->text(), QStringLiteral("0:01"));
    // Released by the clock: the badge goes, and nothing ticks for it any more.
    s.harness.clock.advance(1);
    s.harness.tick.fire();
    QVERIFY(!s.shown(QStringLiteral("statusBadgesWidget")));
    QVERIFY(!badges->isTicking());
    // A poll that still reports the stay, with the release time passed, keeps it gone.
    QVERIFY(s.harness.refresh());
    QVERIFY(!s.shown(QStringLiteral("statusBadgesWidget")));
    // A new stay brings it back, with the next poll (five seconds on at the earliest).
    s.harness.clock.advance(RefreshCycle::minimumRequestSpacing.count());
    s.serve(UserReply::combined().status(state, s.nowSeconds() + 600));
    QVERIFY(s.harness.refresh());
    QTRY_VERIFY(s.shown(QStringLiteral("statusBadgesWidget")));
    QCOMPARE(time->text(), QStringLiteral("10:00"));
    QVERIFY(badges->isTicking());
}

void TestStatusScreen::badgesOnlyForHospitalAndJail_data() {
    QTest::addColumn<QString>("state");
    QTest::newRow("okay") << QStringLiteral("Okay");
    QTest::newRow("traveling") << QStringLiteral("Traveling");
    QTest::newRow("absent") << QString();
}

void TestStatusScreen::badgesOnlyForHospitalAndJail() {
    QFETCH(QString, state);
    UserReply reply = UserReply::combined();
    if (state.isEmpty())
        reply.set(QStringLiteral("status"), QJsonObject{{QStringLiteral("until"), 0}});
    else
        reply.status(state, 0);
    Screen s(reply);
    QVERIFY(s.open());
    QVERIFY(!s.shown(QStringLiteral("statusBadgesWidget")));
}

void TestStatusScreen::chainCard_data() {
    QTest::addColumn<qint64>("timeout");
    QTest::addColumn<NamedColor>("color");
    QTest::addColumn<QString>("time");
    QTest::newRow("59 s: red") << qint64(59) << NamedColor::red << "0:59";
    QTest::newRow("60 s: orange") << qint64(60) << NamedColor::orange << "1:00";
    QTest::newRow("179 s: orange") << qint64(179) << NamedColor::orange << "2:59";
    QTest::newRow("180 s: green") << qint64(180) << NamedColor::green << "3:00";
}

void TestStatusScreen::chainCard() {
    QFETCH(qint64, timeout);
    QFETCH(NamedColor, color);
    QFETCH(QString, time);
    Screen s(UserReply::combined().chain(12, 25, timeout));
    QVERIFY(s.open());
    auto *chain = s.find<ChainView>(QStringLiteral("chainViewWidget"));
    QVERIFY(chain->isVisibleTo(s.screen.get()));
    QCOMPARE(chain->mode(), ChainView::Mode::active);
    QCOMPARE(chain->countLabel()->text(), QStringLiteral("Chain: 12/25"));
    QCOMPARE(chain->timeLabel()->text(), time);
    QCOMPARE(chain->timeoutColor(), color);
    QCOMPARE(chain->timeLabel()->colorRole(), std::optional(color));
    QCOMPARE(chain->card()->fill(), std::optional(ThemeFill::tint(color, TintRole::cardFill)));
    QCOMPARE(chain->bonusLabel()->text(), QStringLiteral("Next bonus: 25 (13 to go)"));
    QVERIFY(chain->bonusLabel()->isVisibleTo(s.screen.get()));
    QVERIFY(accessibleText(chain->card(), QAccessible::Value)
                .endsWith(QStringLiteral(", Next bonus: 25 (13 to go)")));
}

void TestStatusScreen::chainPastTheLastBonusNamesNone() {
    Screen s(UserReply::combined().chain(100'000, 100'000, 600));
    QVERIFY(s.open());
    auto *chain = s.find<ChainView>(QStringLiteral("chainViewWidget"));
    QCOMPARE(chain->mode(), ChainView::Mode::active);
    QVERIFY(!chain->bonusLabel()->isVisibleTo(s.screen.get()));
    QVERIFY(!accessibleText(chain->card(), QAccessible::Value).contains(QStringLiteral("bonus")));
}

void TestStatusScreen::chainCountsFromTheReplyAndTicksInPlace() {
    // The game's timeout is seconds left at the reply; read as a Unix time it would be long past.
    Screen s(UserReply::combined().chain(3, 10, 62));
    QVERIFY(s.open());
    auto *chain = s.find<ChainView>(QStringLiteral("chainViewWidget"));
    QVERIFY(chain->isTicking());
    QCOMPARE(chain->timeLabel()->text(), QStringLiteral("1:02"));
    s.harness.clock.advance(2);
    s.harness.tick.fire();
    QCOMPARE(chain->timeLabel()->text(), QStringLiteral("1:00"));
    QCOMPARE(chain->timeoutColor(), NamedColor::orange);
    s.harness.clock.advanceMSecs(1500);
    s.harness.tick.fire();
    QCOMPARE(chain->timeLabel()->text(), QStringLiteral("0:59"));
    QCOMPARE(chain->timeoutColor(), NamedColor::red);
    // The timeout passes with the card open: red 0:00 until the next poll, and no more ticks.
    s.harness.clock.advance(120);
    s.harness.tick.fire();
    QCOMPARE(chain->timeLabel()->text(), QStringLiteral("0:00"));
    QCOMPARE(chain->timeoutColor(), NamedColor::red);
    QVERIFY(!chain->isTicking());
    QCOMPARE(s.find<ChainView>(QStringLiteral("chainViewWidget")), chain);
}

void TestStatusScreen::chainTimeStaysFlushAsItNarrows() {
    Screen s(UserReply::combined().chain(3, 10, 600));
    QVERIFY(s.open());
    auto *chain = s.find<ChainView>(QStringLiteral("chainViewWidget"));
    QCOMPARE(chain->timeLabel()->text(), QStringLiteral("10:00"));
    const auto rightEdge = [chain](const QWidget *w) {
        return w->mapTo(chain->card(), QPoint(w->width(), 0)).x();
    };
    const int edge = chain->card()->contentsRect().right() + 1 -
                     chain->card()->layout()->contentsMargins().right();
    QTRY_COMPARE(rightEdge(chain->timeLabel()), edge);
    const int wide = chain->timeLabel()->width();
    s.harness.clock.advance(1);
    s.harness.tick.fire();
    QCOMPARE(chain->timeLabel()->text(), QStringLiteral("9:59"));
    // Narrower by a digit, and still flush with the card's inner edge.
    QTRY_COMPARE(rightEdge(chain->timeLabel()), edge);
    QVERIFY(chain->timeLabel()->width() < wide);
}

void TestStatusScreen::chainCooldownNote() {
    Screen s(UserReply::combined().chain(0, 10, 0, 3600));
    QVERIFY(s.open());
    auto *chain = s.find<ChainView>(QStringLiteral("chainViewWidget"));
    QVERIFY(chain->isVisibleTo(s.screen.get()));
    QCOMPARE(chain->mode(), ChainView::Mode::cooldown);
    QCOMPARE(chain->cooldownLabel()->text(), QStringLiteral("Chain Cooldown"));
    QVERIFY(!chain->card()->isVisibleTo(s.screen.get()));
    QVERIFY(!chain->isTicking());
}

void TestStatusScreen::eightEventsShowFive() {
    Screen s(UserReply::combined());
    s.serve(UserReply::combined().events(8, s.now(), 3600));
    QVERIFY(s.open());
    auto *events = s.find<EventsView>(QStringLiteral("eventsViewWidget"));
    QCOMPARE(events->shownCount(), 5);
    int visibleRows = 0;
    for (auto *label : events->findChildren<ClampedLabel *>())
        visibleRows += label->isVisibleTo(s.screen.get()) ? 1 : 0;
    QCOMPARE(visibleRows, 5);
    // Newest first: an hour old, then each a minute older.
    QCOMPARE(events->ageLabel(0)->text(), QStringLiteral("1h"));
    QCOMPARE(events->ageLabel(4)->text(), QStringLiteral("1h"));
    QVERIFY(!events->textLabel(0)->fullText().contains(QLatin1Char('<')));
}

void TestStatusScreen::unreadMessages_data() {
    QTest::addColumn<int>("unread");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << 0 << QString();
    QTest::newRow("one, no singular") << 1 << QStringLiteral("1 unread messages");
    QTest::newRow("hundred") << 100 << QStringLiteral("100 unread messages");
}

void TestStatusScreen::unreadMessages() {
    QFETCH(int, unread);
    QFETCH(QString, text);
    Screen s(UserReply::combined().messages(unread));
    QVERIFY(s.open());
    QCOMPARE(s.shown(QStringLiteral("messagesButton")), unread > 0);
    if (unread == 0)
        return;
    auto *button = s.find<SymbolButton>(QStringLiteral("messagesButton"));
    QCOMPARE(button->text(), text);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(s.harness.opener.opened,
             QList<QUrl>{QUrl(QStringLiteral("https://game.invalid/messages.php"))});
}

void TestStatusScreen::cooldownAnchoredAtAPollLongAgoIsReady() {
    QJsonObject cooldowns{{QStringLiteral("drug"), 90},
                          {QStringLiteral("medical"), 200},
                          {QStringLiteral("booster"), 0}};
    Screen s(UserReply::combined().set(QStringLiteral("cooldowns"), cooldowns));
    s.harness.makeState();
    QVERIFY(s.harness.refresh());
    // The panel opens 100 s after the poll.
    s.harness.clock.advance(100);
    s.screen = std::make_unique<StatusScreen>(s.harness.screenContext());
    s.screen->show();
    auto *drug = s.find<LiveCooldownItem>(QStringLiteral("drugLiveCooldownWidget"));
    QCOMPARE(drug->item()->timeLabel()->text(), QStringLiteral("Ready"));
    QCOMPARE(drug->item()->timeLabel()->colorRole(), std::optional(NamedColor::green));
    QVERIFY(drug->item()->timeLabel()->font().bold());
    QCOMPARE(drug->item()->nameLabel()->colorRole(), std::optional(NamedColor::green));
    QVERIFY(!drug->isTicking());
    auto *medical = s.find<LiveCooldownItem>(QStringLiteral("medicalLiveCooldownWidget"));
    QCOMPARE(medical->item()->timeLabel()->text(), QStringLiteral("1:40"));
    QVERIFY(medical->isTicking());
}

void TestStatusScreen::liveCooldownsTickOnlyWhileVisible() {
    Screen s(UserReply::combined());
    QVERIFY(s.open());
    auto *drug = s.find<LiveCooldownItem>(QStringLiteral("drugLiveCooldownWidget"));
    QVERIFY(drug->isTicking());
    QVERIFY(s.harness.tick.isRunning());
    QCOMPARE(drug->item()->timeLabel()->text(), QStringLiteral("3:22:00"));

    s.screen->hide();
    QCOMPARE(s.harness.tick.subscriberCount(), 0);
    QVERIFY(!s.harness.tick.isRunning());
    // Hidden: a tick reaches nothing.
    s.harness.clock.advance(65);
    s.harness.tick.fire();
    QCOMPARE(drug->item()->timeLabel()->text(), QStringLiteral("3:22:00"));

    // Shown again: caught up at once, then ticking.
    s.screen->show();
    QVERIFY(drug->isTicking());
    QCOMPARE(drug->item()->timeLabel()->text(), QStringLiteral("3:20:55"));
    s.harness.clock.advance(1);
    s.harness.tick.fire();
    QCOMPARE(drug->item()->timeLabel()->text(), QStringLiteral("3:20:54"));
}

void TestStatusScreen::settledScreenHoldsNoTick() {
    // Nothing counts down: ready cooldowns, full bars, no chain, no flight.
    QJsonObject ready{{QStringLiteral("drug"), 0},
                      {QStringLiteral("medical"), 0},
                      {QStringLiteral("booster"), 0}};
    UserReply reply = UserReply::combined().set(QStringLiteral("cooldowns"), ready);
    for (const char *bar : {"energy", "nerve", "happy", "life"}) {
        const QString key = QString::fromLatin1(bar);
        QJsonObject value = UserReply::combined().object().value(key).toObject();
        value.insert(QStringLiteral("current"), value.value(QStringLiteral("maximum")));
        value.insert(QStringLiteral("fulltime"), 0);
        reply.set(key, value);
    }
    Screen s(reply);
    QVERIFY(s.open());
    QCOMPARE(s.harness.tick.subscriberCount(), 0);
}

void TestStatusScreen::hiddenPanelOrOtherTabHoldsNoTick() {
    Screen s(UserReply::combined().chain(3, 10, 200));
    s.harness.server.setReply(QStringLiteral("releases/repos/quillmere/quillmere/releases/latest"),
                              LoopbackReply::json(R"({"message":"Not Found"})", 404));
    s.harness.makeState();
    PanelWindow panel(s.harness.screenContext(), *s.harness.apiKeys,
                      [](const std::function<void()> &done) { done(); });
    panel.setPopup(false);
    panel.show();
    QTRY_VERIFY(s.harness.state->lastUpdated().isValid());
    // Three cooldowns, three bars filling up and the chain.
    QCOMPARE(s.harness.tick.subscriberCount(), 7);
    panel.setCurrentTab(AppTab::travel);
    QCOMPARE(s.harness.tick.subscriberCount(), 0);
    panel.setCurrentTab(AppTab::status);
    QCOMPARE(s.harness.tick.subscriberCount(), 7);
    panel.hide();
    QCOMPARE(s.harness.tick.subscriberCount(), 0);
    QVERIFY(!s.harness.tick.isRunning());
}

void TestStatusScreen::timeToFullCountsDown() {
    Screen s(UserReply::combined());
    QVERIFY(s.open());
    auto *energy = s.find<ProgressBarView>(QStringLiteral("energyBarWidget"));
    // The reply says 2963 s until energy is full.
    QVERIFY(energy->fullInLabel()->isVisibleTo(s.screen.get()));
    QCOMPARE(energy->fullInLabel()->text(), QStringLiteral("Full in 49:23"));
    s.harness.clock.advance(23);
    s.harness.tick.fire();
    QCOMPARE(energy->fullInLabel()->text(), QStringLiteral("Full in 49:00"));
    // Life is full (fulltime 0): no line and no tick.
    auto *life = s.find<ProgressBarView>(QStringLiteral("lifeBarWidget"));
    QVERIFY(!life->fullInLabel()->isVisibleTo(s.screen.get()));
    QVERIFY(!life->isTicking());
}

void TestStatusScreen::refreshTurnsIntoSpinnerWhileLoading() {
    Screen s(UserReply::combined());
    QVERIFY(s.open());
    auto *button = s.find<SymbolButton>(QStringLiteral("refreshButton"));
    auto *spinner = s.find<BusyIndicator>(QStringLiteral("refreshBusyIndicator"));
    // The spinner outlasts a fast reply a little, then the button is back.
    QTRY_VERIFY(!s.harness.state->isLoading());
    QVERIFY(button->isVisible());
    QVERIFY(!spinner->isVisible());
    const auto before = s.harness.server.requestsFor(QStringLiteral("user/")).size();
    s.harness.server.setReply(QStringLiteral("user/"),
                              LoopbackReply::withBehaviour(LoopbackReply::Behaviour::NeverAnswer));
    // A click within five seconds of the last request would send nothing.
    s.harness.clock.advance(RefreshCycle::minimumRequestSpacing.count());
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(s.harness.state->isLoading());
    QVERIFY(!button->isVisible());
    QVERIFY(spinner->isVisible());
    QVERIFY(spinner->isAnimating());
    QTRY_COMPARE(s.harness.server.requestsFor(QStringLiteral("user/")).size(), before + 1);
}

void TestStatusScreen::newReplyUpdatesInPlaceKeepingScroll() {
    Screen s(UserReply::combined());
    s.serve(UserReply::combined().events(8, s.now()).messages(4).chain(5, 10, 500));
    QVERIFY(s.open());
    s.screen->resize(320, 300);
    QApplication::processEvents();
    QScrollBar *bar = s.screen->scrollArea()->verticalScrollBar();
    QVERIFY(bar->maximum() > 100);
    bar->setValue(100);
    auto *energy = s.find<ProgressBarView>(QStringLiteral("energyBarWidget"));
    const auto widgetsBefore = s.screen->findChildren<QWidget *>().size();
    // The refresh button gives way to the spinner while loading; the keyboard stays put.
    s.find<QWidget>(QStringLiteral("refreshButton"))->setFocus();

    QJsonObject more = UserReply::combined().object().value(QStringLiteral("energy")).toObject();
    more.insert(QStringLiteral("current"), 130);
    s.serve(UserReply::combined()
                .events(8, s.now())
                .messages(4)
                .chain(6, 10, 500)
                .set(QStringLiteral("energy"), more));
    s.harness.clock.advance(15);
    QVERIFY(s.harness.refresh());
    QApplication::processEvents();

    QCOMPARE(s.find<ProgressBarView>(QStringLiteral("energyBarWidget")), energy);
    QCOMPARE(energy->valueLabel()->text(), QStringLiteral("130/150"));
    QCOMPARE(s.find<ChainView>(QStringLiteral("chainViewWidget"))->countLabel()->text(),
             QStringLiteral("Chain: 6/10"));
    QCOMPARE(s.screen->findChildren<QWidget *>().size(), widgetsBefore);
    QCOMPARE(bar->value(), 100);
    QCOMPARE(QApplication::focusWidget(), s.find<QWidget>(QStringLiteral("refreshButton")));
}

void TestStatusScreen::quickLinksOpenTheirPages() {
    Screen s(UserReply::combined());
    QVERIFY(s.open());
    const auto &shortcuts = s.harness.parts->shortcuts.shortcuts();
    const auto links = s.screen->findChildren<SymbolButton *>(QStringLiteral("quickLinkButton"));
    QCOMPARE(links.size(), shortcuts.size());
    // Four to a row, in list order.
    QVERIFY(links.size() > 4);
    QCOMPARE(links[1]->y(), links[0]->y());
    QVERIFY(links[1]->x() > links[0]->x());
    QVERIFY(links[4]->y() > links[0]->y());
    QCOMPARE(links[4]->x(), links[0]->x());
    for (int i = 0; i < links.size(); ++i) {
        QCOMPARE(links[i]->text(), shortcuts[i].name);
        // Named apart from the tabs: "Travel" is a tab, "Travel quick link" a link.
        QCOMPARE(accessibleText(links[i], QAccessible::Name),
                 shortcuts[i].name + QStringLiteral(" quick link"));
    }
    QTest::mouseClick(links[2], Qt::LeftButton);
    QCOMPARE(s.harness.opener.opened.size(), 1);
    QCOMPARE(s.harness.opener.opened.first().toString(), shortcuts[2].url);
}

QTEST_MAIN(TestStatusScreen)
#include "tst_statusscreen.moc"
