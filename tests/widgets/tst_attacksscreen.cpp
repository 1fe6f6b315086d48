#include "core/state/appstate.h"
#include "support/accessibletexts.h"
#include "support/accountreplies.h"
#include "support/appstateharness.h"
#include "ui/screens/attacksscreen.h"
#include "ui/widgets/actionbutton.h"
#include "ui/widgets/attackrow.h"
#include "ui/widgets/statitem.h"
#include "ui/widgets/symbollabel.h"
#include "ui/widgets/themedlabel.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTest>

#include <memory>

using namespace quillmere;
using namespace Qt::Literals::StringLiterals;

Q_DECLARE_METATYPE(quillmere::NamedColor)

namespace {

constexpr qint64 me = 7;

// A reply holding one attack; `attacker` 0 leaves the attacker out (a stealthed attack).
QByteArray oneAttack(const QString &result, qint64 attacker, qint64 endedAgo, qint64 now) {
    QJsonObject attack{{u"code"_s, u"abc"_s},
                       {u"timestamp_started"_s, now - endedAgo - 30},
                       {u"timestamp_ended"_s, now - endedAgo},
                       {u"attacker_name"_s, attacker == me ? u"Me"_s : u"Rival"_s},
                       {u"defender_id"_s, attacker == me ? qint64(99) : me},
                       {u"defender_name"_s, attacker == me ? u"Target"_s : u"Me"_s}};
    if (attacker != 0)
        attack.insert(u"attacker_id"_s, attacker);
    if (!result.isEmpty())
        attack.insert(u"result"_s, result);
    return QJsonDocument(
               QJsonObject{{u"player_id"_s, me}, {u"attacks"_s, QJsonObject{{u"abc"_s, attack}}}})
        .toJson(QJsonDocument::Compact);
}

struct AttacksTab {
    AttacksTab() {
        harness.makeState();
        screen = std::make_unique<AttacksScreen>(harness.screenContext());
        screen->show();
    }
    bool reply(const QByteArray &body) {
        harness.server.setReply(u"user/"_s, LoopbackReply::json(body));
        return harness.refresh();
    }
    bool shown(const QString &name) const {
        const QWidget *child = screen->findChild<QWidget *>(name);
        return child && child->isVisibleTo(screen.get());
    }
    QList<AttackRow *> visibleRows() const {
        QList<AttackRow *> rows;
        for (int i = 0; i < AttacksScreen::shownAttacks; ++i) {
            auto *row = screen->findChild<AttackRow *>(u"attackRow%1Button"_s.arg(i));
            if (row && row->isVisibleTo(screen.get()))
                rows.append(row);
        }
        return rows;
    }
    qint64 now() const { return harness.clock.now().toSecsSinceEpoch(); }
    AppStateHarness harness;
    std::unique_ptr<AttacksScreen> screen;
};

} // namespace

class TestAttacksScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void loadingStats() {
        AttacksTab tab;
        QVERIFY(tab.shown(u"statsLoadingLabel"_s));
        QCOMPARE(tab.screen->findChild<ThemedLabel *>(u"statsLoadingLabel"_s)->text(),
                 u"Loading stats..."_s);
        QVERIFY(!tab.shown(u"battleStatsWidget"_s));
        // The attacks card and the shortcuts do not wait for the stats.
        QVERIFY(tab.shown(u"noAttacksLabel"_s));
        QTest::mouseClick(tab.screen->findChild<ActionButton *>(u"attackButton"_s), Qt::LeftButton);
        // The attack page with nothing after user2ID=.
        QCOMPARE(tab.harness.opener.opened,
                 QList<QUrl>{QUrl(u"https://game.invalid/loader.php?sid=attack&user2ID="_s)});
    }

    void statsGrid() {
        AttacksTab tab;
        QVERIFY(tab.reply(
            R"({"player_id":7,"strength":2500000,"defense":1500,"speed":999,"dexterity":999999})"));
        QVERIFY(!tab.shown(u"statsLoadingLabel"_s));
        const QList<std::tuple<QString, QString, NamedColor>> expected{
            {u"strength"_s, u"2.5M"_s, NamedColor::red},
            {u"defense"_s, u"1.5K"_s, NamedColor::blue},
            {u"speed"_s, u"999"_s, NamedColor::green},
            {u"dexterity"_s, u"1000.0K"_s, NamedColor::orange},
        };
        for (const auto &[name, value, color] : expected) {
            auto *item = tab.screen->findChild<StatItem *>(name + u"StatItemWidget"_s);
            QVERIFY(item);
            QCOMPARE(item->value(), value);
            QCOMPARE(item->color(), color);
        }
        // 2,500,000 + 1,500 + 999 + 999,999
        QCOMPARE(tab.screen->findChild<ThemedLabel *>(u"totalStatsLabel"_s)->text(), u"3.5M"_s);
    }

    void sevenAttacksShowFive() {
        AttacksTab tab;
        tab.harness.clock.set(QDateTime::fromSecsSinceEpoch(1'637'000'000, Qt::UTC));
        QVERIFY(tab.reply(accountUserReply(7)));
        QCOMPARE(tab.harness.state->recentAttacks()->size(), 7);
        const QList<AttackRow *> rows = tab.visibleRows();
        QCOMPARE(rows.size(), 5);
        QVERIFY(!tab.shown(u"noAttacksLabel"_s));
        // In the list's order, newest first.
        const auto &attacks = *tab.harness.state->recentAttacks();
        for (int i = 0; i < rows.size(); ++i)
            QCOMPARE(rows[i]->opponentName(), attacks[i].opponentName(attacksFixturePlayer));
    }

    void noRecentAttacks_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("no attacks member") << QByteArray(R"({"player_id":7})");
        QTest::newRow("empty list") << QByteArray(R"({"player_id":7,"attacks":[]})");
        QTest::newRow("no player id") << accountUserReply(7, false);
    }

    void noRecentAttacks() {
        QFETCH(QByteArray, reply);
        AttacksTab tab;
        QVERIFY(tab.reply(reply));
        QVERIFY(tab.shown(u"noAttacksLabel"_s));
        QCOMPARE(tab.screen->findChild<ThemedLabel *>(u"noAttacksLabel"_s)->text(),
                 u"No recent attacks"_s);
        QVERIFY(tab.visibleRows().isEmpty());
    }

    void rowLooks_data() {
        QTest::addColumn<QString>("result");
        QTest::addColumn<qint64>("attacker");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<NamedColor>("colour");
        QTest::addColumn<QString>("arrow");
        QTest::addColumn<NamedColor>("arrowColour");
        QTest::addColumn<QString>("opponent");
        const auto right = u"arrow.right"_s;
        const auto left = u"arrow.left"_s;
        QTest::newRow("hospitalized, attacking")
            << u"Hospitalized"_s << me << u"cross.circle.fill"_s << NamedColor::green << right
            << NamedColor::blue << u"Target"_s;
        QTest::newRow("hospitalized, defending")
            << u"Hospitalized"_s << qint64(55) << u"xmark.circle.fill"_s << NamedColor::red << left
            << NamedColor::orange << u"Rival"_s;
        QTest::newRow("mugged, attacking")
            << u"Mugged"_s << me << u"dollarsign.circle.fill"_s << NamedColor::green << right
            << NamedColor::blue << u"Target"_s;
        QTest::newRow("lost, defending")
            << u"Lost"_s << qint64(55) << u"shield.checkered"_s << NamedColor::green << left
            << NamedColor::orange << u"Rival"_s;
        QTest::newRow("escape, attacking")
            << u"Escape"_s << me << u"figure.run"_s << NamedColor::orange << right
            << NamedColor::blue << u"Target"_s;
        QTest::newRow("stalemate")
            << u"Stalemate"_s << me << u"equal.circle.fill"_s << NamedColor::orange << right
            << NamedColor::blue << u"Target"_s;
        QTest::newRow("assist") << u"Assist"_s << qint64(55) << u"person.2.fill"_s
                                << NamedColor::blue << left << NamedColor::orange << u"Rival"_s;
        QTest::newRow("lower case is unknown")
            << u"hospitalized"_s << me << u"questionmark.circle"_s << NamedColor::gray << right
            << NamedColor::blue << u"Target"_s;
        QTest::newRow("hidden attacker")
            << u"Attacked"_s << qint64(0) << u"xmark.circle.fill"_s << NamedColor::red << left
            << NamedColor::orange << u"Rival"_s;
    }

    void rowLooks() {
        QFETCH(QString, result);
        QFETCH(qint64, attacker);
        QFETCH(QString, icon);
        QFETCH(NamedColor, colour);
        QFETCH(QString, arrow);
        QFETCH(NamedColor, arrowColour);
        QFETCH(QString, opponent);
        AttacksTab tab;
        QVERIFY(tab.reply(oneAttack(result, attacker, 3600, tab.now())));
        const QList<AttackRow *> rows = tab.visibleRows();
        QCOMPARE(rows.size(), 1);
        auto *symbol = rows[0]->findChild<SymbolLabel *>(u"resultSymbolLabel"_s);
        auto *direction = rows[0]->findChild<SymbolLabel *>(u"directionSymbolLabel"_s);
        QCOMPARE(symbol->symbol(), icon);
        QCOMPARE(symbol->colorRole(), colour);
        QCOMPARE(direction->symbol(), arrow);
        QCOMPARE(direction->colorRole(), arrowColour);
        QCOMPARE(rows[0]->findChild<ThemedLabel *>(u"opponentNameLabel"_s)->text(), opponent);
        QCOMPARE(rows[0]->findChild<ThemedLabel *>(u"timeAgoLabel"_s)->text(), u"1h"_s);
    }

    void clickingARowOpensTheOpponent_data() {
        QTest::addColumn<qint64>("attacker");
        QTest::addColumn<QList<QUrl>>("opened");
        QTest::newRow("as attacker, the defender")
            << me << QList<QUrl>{QUrl(u"https://game.invalid/profiles.php?XID=99"_s)};
        QTest::newRow("as defender, the attacker")
            << qint64(55) << QList<QUrl>{QUrl(u"https://game.invalid/profiles.php?XID=55"_s)};
        QTest::newRow("hidden attacker, nothing") << qint64(0) << QList<QUrl>{};
    }

    void clickingARowOpensTheOpponent() {
        QFETCH(qint64, attacker);
        QFETCH(QList<QUrl>, opened);
        AttacksTab tab;
        tab.screen->resize(320, 600);
        QVERIFY(tab.reply(oneAttack(u"Attacked"_s, attacker, 60, tab.now())));
        AttackRow *row = tab.visibleRows().value(0);
        QVERIFY(row);
        // Anywhere on the row, also off its drawn parts.
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() - 40, row->height() / 2));
        QCOMPARE(tab.harness.opener.opened, opened);
    }

    void everyTextIsReadable() {
        AttacksTab tab;
        QCOMPARE(unreadableTexts(tab.screen.get()), QStringList());
        QVERIFY(tab.reply(oneAttack(u"Mugged"_s, me, 120, tab.now())));
        QCOMPARE(unreadableTexts(tab.screen.get()), QStringList());
        const QStringList texts = accessibleTexts(tab.screen.get());
        for (const QString &text :
             {u"Battle Stats"_s, u"Strength"_s, u"Recent Attacks"_s, u"Target"_s, u"2m"_s,
              u"Mugged, you attacked, 2m ago"_s, u"Hospital"_s, u"Bounties"_s})
            QVERIFY2(texts.contains(text), qPrintable(text));
    }
};

QTEST_MAIN(TestAttacksScreen)
#include "tst_attacksscreen.moc"
