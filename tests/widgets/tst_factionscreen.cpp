#include "core/state/appstate.h"
#include "support/accessibletexts.h"
#include "support/accountreplies.h"
#include "support/appstateharness.h"
#include "ui/screens/factionscreen.h"
#include "ui/widgets/actionbutton.h"
#include "ui/widgets/linkbutton.h"
#include "ui/widgets/roundedpanel.h"
#include "ui/widgets/themedlabel.h"
#include "ui/window/panelwindow.h"

#include <QStandardPaths>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace quillmere;
using namespace Qt::Literals::StringLiterals;

Q_DECLARE_METATYPE(quillmere::NamedColor)

namespace {

struct FactionTab {
    FactionTab() {
        harness.server.setReply(u"user/"_s, LoopbackReply::json(R"({"player_id":7})"));
        harness.makeState();
        screen = std::make_unique<FactionScreen>(harness.screenContext());
        inPanel();
    }
    bool faction(const QByteArray &body) {
        harness.server.setReply(u"faction/"_s, LoopbackReply::json(body));
        return harness.refresh();
    }
    ThemedLabel *label(const QString &name) const { return screen->findChild<ThemedLabel *>(name); }
    bool shown(const QString &name) const {
        const QWidget *child = screen->findChild<QWidget *>(name);
        return child && child->isVisibleTo(screen.get());
    }
    // Moves the clock on and lets the shared tick deliver, as its timer would.
    void pass(qint64 seconds) {
        harness.clock.advance(seconds);
        if (harness.tick.isRunning())
            harness.tick.fire();
    }
    QString chainTime() const { return label(u"chainTimeLabel"_s)->text(); }
    NamedColor chainColour() const { return *label(u"chainTimeLabel"_s)->colorRole(); }
    // Lays out what the last reply changed, as the event loop would before painting.
    void settle() {
        for (int pass = 0; pass < 4; ++pass)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    // The screen as the panel holds it: as wide as the panel, and not a pixel wider.
    QWidget &inPanel() {
        panel = std::make_unique<QWidget>();
        panel->setFixedWidth(PanelWindow::panelWidth);
        auto *layout = new QVBoxLayout(panel.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(screen.get());
        panel->show();
        return *panel;
    }
    AppStateHarness harness;
    // Made before the screen so that it goes after it.
    std::unique_ptr<QWidget> panel;
    std::unique_ptr<FactionScreen> screen;
};

} // namespace

class TestFactionScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QLocale::setDefault(QLocale(u"en_US"_s));
    }

    void loadingStillOffersArmoryAndShortcuts() {
        FactionTab tab;
        QCOMPARE(tab.label(u"factionNameLabel"_s)->text(), u"Faction"_s);
        QVERIFY(tab.shown(u"factionLoadingLabel"_s));
        QCOMPARE(tab.label(u"factionLoadingLabel"_s)->text(), u"Loading faction data..."_s);
        QVERIFY(!tab.shown(u"chainBlockWidget"_s));
        QVERIFY(!tab.shown(u"factionIdLabel"_s));
        QVERIFY(tab.shown(u"armoryCardWidget"_s));
        for (const QString &name : {u"armoryXanaxButton"_s, u"warsButton"_s})
            QTest::mouseClick(tab.screen->findChild<ActionButton *>(name), Qt::LeftButton);
        QCOMPARE(
            tab.harness.opener.opened,
            (QList<QUrl>{
                QUrl(
                    u"https://game.invalid/factions.php?step=your#/tab=armoury&start=0&sub=donate"_s),
                QUrl(u"https://game.invalid/factions.php?step=your#/tab=wars"_s)}));
    }

    void header() {
        FactionTab tab;
        QVERIFY(tab.faction(R"({"ID":9055,"name":"Natural Selection","respect":1234567})"));
        QVERIFY(!tab.shown(u"factionLoadingLabel"_s));
        tab.settle();
        QCOMPARE(tab.label(u"factionNameLabel"_s)->text(), u"Natural Selection"_s);
        QCOMPARE(tab.label(u"factionIdLabel"_s)->text(), u"[9055]"_s);
        QCOMPARE(tab.label(u"respectLabel"_s)->text(), u"1,234,567"_s);
        // No chain member: four zeros, no chain block.
        QVERIFY(!tab.shown(u"chainBlockWidget"_s));
        QVERIFY(tab.faction(R"({"ID":1,"name":"F","respect":0})"));
        QCOMPARE(tab.label(u"respectLabel"_s)->text(), u"0"_s);
    }

    void chainBlock_data() {
        QTest::addColumn<qint64>("current");
        QTest::addColumn<qint64>("timeout");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("time");
        QTest::addColumn<NamedColor>("colour");
        QTest::newRow("no chain") << qint64(0) << qint64(0) << false << QString()
                                  << NamedColor::red;
        QTest::newRow("one hit, run out")
            << qint64(1) << qint64(0) << true << u"0:00"_s << NamedColor::red;
        QTest::newRow("59") << qint64(5) << qint64(59) << true << u"0:59"_s << NamedColor::red;
        QTest::newRow("60") << qint64(5) << qint64(60) << true << u"1:00"_s << NamedColor::orange;
        QTest::newRow("179") << qint64(5) << qint64(179) << true << u"2:59"_s << NamedColor::orange;
        QTest::newRow("180") << qint64(5) << qint64(180) << true << u"3:00"_s << NamedColor::green;
    }

    void chainBlock() {
        QFETCH(qint64, current);
        QFETCH(qint64, timeout);
        QFETCH(bool, shown);
        QFETCH(QString, time);
        QFETCH(NamedColor, colour);
        FactionTab tab;
        QVERIFY(tab.faction(factionReply(current, 100, timeout)));
        QCOMPARE(tab.shown(u"chainBlockWidget"_s), shown);
        if (!shown)
            return;
        QCOMPARE(tab.label(u"chainCountLabel"_s)->text(), u"Chain: %1/100"_s.arg(current));
        QCOMPARE(tab.chainTime(), time);
        QCOMPARE(tab.chainColour(), colour);
        auto *block = tab.screen->findChild<RoundedPanel *>(u"chainBlockWidget"_s);
        QCOMPARE(block->fill()->color, colour);
    }

    void chainNamesTheNextBonus_data() {
        QTest::addColumn<qint64>("current");
        QTest::addColumn<QString>("bonus");
        QTest::newRow("first") << qint64(1) << u"Next bonus: 10 (9 to go)"_s;
        QTest::newRow("on a bonus") << qint64(100) << u"Next bonus: 250 (150 to go)"_s;
        QTest::newRow("grouped") << qint64(9'998) << u"Next bonus: 10,000 (2 to go)"_s;
        QTest::newRow("none after the last") << qint64(100'000) << QString();
    }

    void chainNamesTheNextBonus() {
        QFETCH(qint64, current);
        QFETCH(QString, bonus);
        FactionTab tab;
        QVERIFY(tab.faction(factionReply(current, 100'000, 200)));
        QCOMPARE(tab.shown(u"chainBonusLabel"_s), !bonus.isEmpty());
        QCOMPARE(tab.label(u"chainBonusLabel"_s)->text(), bonus);
        auto *block = tab.screen->findChild<RoundedPanel *>(u"chainBlockWidget"_s);
        const QString description =
            QAccessible::queryAccessibleInterface(block)->text(QAccessible::Description);
        QVERIFY2(description.endsWith(bonus), qPrintable(description));
    }

    void chainCountsDownFromTheReply() {
        FactionTab tab;
        QVERIFY(tab.faction(factionReply(12, 25, 185)));
        QCOMPARE(tab.chainTime(), u"3:05"_s);
        QVERIFY(tab.screen->isTicking());
        tab.pass(5);
        QCOMPARE(tab.chainTime(), u"3:00"_s);
        QCOMPARE(tab.chainColour(), NamedColor::green);
        tab.pass(1);
        QCOMPARE(tab.chainTime(), u"2:59"_s);
        QCOMPARE(tab.chainColour(), NamedColor::orange);
        tab.pass(120);
        QCOMPARE(tab.chainTime(), u"0:59"_s);
        QCOMPARE(tab.chainColour(), NamedColor::red);
        // It stops at 0:00 and lets the tick go.
        tab.pass(59);
        QCOMPARE(tab.chainTime(), u"0:00"_s);
        QVERIFY(!tab.screen->isTicking());
        QVERIFY(!tab.harness.tick.isRunning());
        tab.harness.clock.advance(30);
        QCOMPARE(tab.chainTime(), u"0:00"_s);

        // A new reply with the same chain restarts the count from its own arrival.
        QVERIFY(tab.faction(factionReply(12, 25, 185)));
        QCOMPARE(tab.chainTime(), u"3:05"_s);
        QVERIFY(tab.screen->isTicking());
    }

    void ticksOnlyWhileShown() {
        FactionTab tab;
        QVERIFY(tab.faction(factionReply(3, 10, 250)));
        QVERIFY(tab.harness.tick.isRunning());
        tab.screen->hide();
        QVERIFY(!tab.harness.tick.isRunning());
        tab.harness.clock.advance(50);
        tab.screen->show();
        // Shown again it reads the time afresh.
        QCOMPARE(tab.chainTime(), u"3:20"_s);
        QVERIFY(tab.harness.tick.isRunning());
        // A chain that broke hides the block and stops the tick.
        QVERIFY(tab.faction(factionReply(0, 10, 0)));
        QVERIFY(!tab.shown(u"chainBlockWidget"_s));
        QVERIFY(!tab.harness.tick.isRunning());
    }

    void aFailedFactionFetchKeepsTheCountGoing() {
        FactionTab tab;
        QVERIFY(tab.faction(factionReply(3, 10, 200)));
        tab.pass(20);
        tab.harness.server.setReply(u"faction/"_s,
                                    LoopbackReply::json(R"({"error":{"code":2,"error":"Bad"}})"));
        QVERIFY(tab.harness.refresh());
        tab.pass(1);
        // Still counted from the reply that is shown, not from the failed one.
        QCOMPARE(tab.chainTime(), u"2:59"_s);
    }

    void aLongNameGivesWayInsideThePanel() {
        const QString name(72, u'W');
        FactionTab tab;
        QWidget &panel = *tab.panel;
        QVERIFY(tab.faction(QStringLiteral(R"({"ID":9055,"name":"%1","respect":5,)"
                                           R"("chain":{"current":12,"max":25,"timeout":200}})")
                                .arg(name)
                                .toUtf8()));
        tab.settle();
        QCOMPARE(tab.screen->width(), PanelWindow::panelWidth);
        QVERIFY(tab.screen->minimumSizeHint().width() <= PanelWindow::panelWidth);

        ThemedLabel *shown = tab.label(u"factionNameLabel"_s);
        QVERIFY(shown->text().endsWith(u'\u2026'));
        QCOMPARE(shown->fullText(), name);
        QCOMPARE(shown->toolTip(), name);
        QCOMPARE(shown->accessibleName(), name);
        QVERIFY(accessibleTexts(tab.screen.get()).contains(name));

        // Everything right of the name stays inside the card's padding, whole.
        const auto right = [&](const QWidget *w) {
            return w->mapTo(&panel, w->rect().topRight()).x();
        };
        const auto left = [&](const QWidget *w) { return w->mapTo(&panel, QPoint(0, 0)).x(); };
        const int inner = PanelWindow::panelWidth - 16;
        ThemedLabel *id = tab.label(u"factionIdLabel"_s);
        QVERIFY(right(shown) < left(id));
        QVERIFY2(right(id) < inner, qPrintable(QString::number(right(id))));
        QCOMPARE(id->width(), id->sizeHint().width());
        ThemedLabel *time = tab.label(u"chainTimeLabel"_s);
        QVERIFY2(right(time) < inner, qPrintable(QString::number(right(time))));
        QVERIFY(time->width() >= time->sizeHint().width());
        for (const QString &button : {u"armorySedButton"_s, u"organizedCrimesButton"_s}) {
            auto *b = tab.screen->findChild<ActionButton *>(button);
            QVERIFY2(right(b) < PanelWindow::panelWidth - 16 + 1, qPrintable(button));
        }
        // A short name is shown whole again, with no tooltip.
        QVERIFY(tab.faction(R"({"ID":9055,"name":"Natural Selection","respect":5})"));
        tab.settle();
        QCOMPARE(shown->text(), u"Natural Selection"_s);
        QVERIFY(shown->toolTip().isEmpty());
    }

    void aPlayerOutsideAnyFaction() {
        FactionTab tab;
        tab.harness.server.setReply(
            u"user/"_s, LoopbackReply::json(R"({"player_id":7,"faction":{"position":"None",)"
                                            R"("faction_id":0,"faction_name":"None"}})"));
        tab.harness.server.setReply(u"faction/"_s, LoopbackReply::json(factionReply(3, 10, 200)));
        QVERIFY(tab.harness.refresh());
        QVERIFY(tab.harness.server.requestsFor(u"faction/"_s).isEmpty());
        QVERIFY(!tab.shown(u"factionLoadingLabel"_s));
        QVERIFY(tab.shown(u"outsideFactionLabel"_s));
        QCOMPARE(tab.label(u"outsideFactionLabel"_s)->text(), u"You are not in a faction"_s);
        QCOMPARE(tab.label(u"factionNameLabel"_s)->text(), u"Faction"_s);
        QVERIFY(!tab.shown(u"factionIdLabel"_s));
        QVERIFY(!tab.shown(u"respectLabel"_s));
        QVERIFY(!tab.shown(u"chainBlockWidget"_s));
        QVERIFY(tab.shown(u"armoryCardWidget"_s));
        QTest::mouseClick(tab.screen->findChild<LinkButton *>(u"factionListLinkButton"_s),
                          Qt::LeftButton);
        QCOMPARE(tab.harness.opener.opened,
                 QList<QUrl>{QUrl(u"https://game.invalid/factions.php"_s)});
        QCOMPARE(unreadableTexts(tab.screen.get()), QStringList());
    }

    void everyTextIsReadable() {
        FactionTab tab;
        QCOMPARE(unreadableTexts(tab.screen.get()), QStringList());
        QVERIFY(tab.faction(factionReply(12, 25, 90)));
        QCOMPARE(unreadableTexts(tab.screen.get()), QStringList());
        const QStringList texts = accessibleTexts(tab.screen.get());
        for (const QString &text :
             {u"Faction"_s, u"[1]"_s, u"Chain: 12/25"_s, u"1:30"_s, u"Next bonus: 25 (13 to go)"_s,
              u"Respect:"_s, u"981,495"_s, u"Armory Quick Use"_s, u"Xanax"_s, u"Refill"_s, u"SED"_s,
              u"Wars"_s, u"OC"_s})
            QVERIFY2(texts.contains(text), qPrintable(text));
    }
};

QTEST_MAIN(TestFactionScreen)
#include "tst_factionscreen.moc"
