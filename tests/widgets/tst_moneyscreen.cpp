#include "core/state/appstate.h"
#include "support/accessibletexts.h"
#include "support/accountreplies.h"
#include "support/appstateharness.h"
#include "ui/screens/attacksscreen.h"
#include "ui/screens/factionscreen.h"
#include "ui/screens/moneyscreen.h"
#include "ui/screens/tabscreens.h"
#include "ui/screens/watchlistscreen.h"
#include "ui/widgets/actionbutton.h"
#include "ui/widgets/chainview.h"
#include "ui/widgets/statitem.h"
#include "ui/widgets/themedlabel.h"
#include "ui/widgets/watchlistpricerow.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QStandardPaths>
#include <QTest>

#include <memory>

using namespace quillmere;
using namespace Qt::Literals::StringLiterals;

namespace {

struct MoneyTab {
    MoneyTab() {
        harness.makeState();
        screen = std::make_unique<MoneyScreen>(harness.screenContext());
        screen->show();
    }
    ThemedLabel *label(const char *name) const {
        return screen->findChild<ThemedLabel *>(QLatin1String(name));
    }
    bool shown(const char *name) const {
        const QWidget *child = screen->findChild<QWidget *>(QLatin1String(name));
        return child && child->isVisibleTo(screen.get());
    }
    AppStateHarness harness;
    std::unique_ptr<MoneyScreen> screen;
};

} // namespace

class TestMoneyScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    }

    void loadingUntilTheFirstGoodReply() {
        MoneyTab tab;
        tab.harness.server.setReply(QStringLiteral("user/"), LoopbackReply::json("{}", 502));
        QVERIFY(tab.shown("moneyLoadingLabel"));
        QCOMPARE(tab.label("moneyLoadingLabel")->text(), QStringLiteral("Loading..."));
        QVERIFY(!tab.shown("moneyDetailsWidget"));
        // A failing poll leaves it loading.
        QVERIFY(tab.harness.refresh());
        QVERIFY(tab.shown("moneyLoadingLabel"));
        QVERIFY(!tab.shown("moneyDetailsWidget"));

        tab.harness.server.setReply(QStringLiteral("user/"),
                                    LoopbackReply::json(accountUserReply()));
        QVERIFY(tab.harness.refresh());
        QVERIFY(!tab.shown("moneyLoadingLabel"));
        QVERIFY(tab.shown("moneyDetailsWidget"));
        // tests/data/user-money.json
        QCOMPARE(tab.label("cashValueLabel")->text(), QStringLiteral("$886,911"));
        QCOMPARE(tab.label("pointsValueLabel")->text(), QStringLiteral("14251"));
        QCOMPARE(tab.label("cityBankAmountLabel")->text(), QStringLiteral("$2,398,000,000"));
    }

    void holdings_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("expected"); // cash, vault, points, tokens, cayman
        QTest::newRow("zeros") << QByteArray(R"({"player_id":1})")
                               << QStringList{u"$0"_s, u"$0"_s, u"0"_s, u"0"_s, u"0"_s};
        QTest::newRow("a million cash")
            << QByteArray(R"({"player_id":1,"money_onhand":1000000,"vault_amount":1234567})")
            << QStringList{u"$1,000,000"_s, u"$1,234,567"_s, u"0"_s, u"0"_s, u"0"_s};
        // Points, tokens and Cayman are plain digits: no grouping, no currency sign.
        QTest::newRow("plain figures")
            << QByteArray(R"({"player_id":1,"points":1234567,"donator":42,"cayman_bank":2500000})")
            << QStringList{u"$0"_s, u"$0"_s, u"1234567"_s, u"42"_s, u"2500000"_s};
        QTest::newRow("cash owed") << QByteArray(R"({"player_id":1,"money_onhand":-5000})")
                                   << QStringList{u"-$5,000"_s, u"$0"_s, u"0"_s, u"0"_s, u"0"_s};
    }

    void holdings() {
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, expected);
        MoneyTab tab;
        tab.harness.server.setReply(QStringLiteral("user/"), LoopbackReply::json(reply));
        QVERIFY(tab.harness.refresh());
        const QStringList shown{
            tab.label("cashValueLabel")->text(), tab.label("vaultValueLabel")->text(),
            tab.label("pointsValueLabel")->text(), tab.label("tokensValueLabel")->text(),
            tab.label("caymanValueLabel")->text()};
        QCOMPARE(shown, expected);
        // Money owed is red, not the green of money held.
        const NamedColor cash =
            tab.harness.state->moneyData()->cash < 0 ? NamedColor::red : NamedColor::green;
        QCOMPARE(tab.label("cashValueLabel")->colorRole(), std::optional(cash));
        QVERIFY(!tab.label("vaultValueLabel")->colorRole());
    }

    void captionsComeBeforeTheirValues() {
        // Screen readers read in tree order; a value read before its caption cannot be placed.
        MoneyTab tab;
        tab.harness.server.setReply(
            QStringLiteral("user/"),
            LoopbackReply::json(
                R"({"player_id":1,"money_onhand":12345,"vault_amount":678,"points":11,)"
                R"("donator":22,"cayman_bank":33})"));
        QVERIFY(tab.harness.refresh());
        const QStringList texts = accessibleTexts(tab.screen.get());
        QStringList expected;
        for (const auto &[caption, value] :
             {std::pair{"Cash", "cashValueLabel"}, std::pair{"Vault", "vaultValueLabel"},
              std::pair{"Points", "pointsValueLabel"}, std::pair{"Tokens", "tokensValueLabel"},
              std::pair{"Cayman", "caymanValueLabel"}})
            expected << QLatin1String(caption) << tab.label(value)->text();
        qsizetype at = -1;
        for (const QString &text : expected) {
            const qsizetype found = texts.indexOf(text, at + 1);
            QVERIFY2(found > at, qPrintable(text + QStringLiteral(" out of order in ") +
                                            texts.join(QStringLiteral(" | "))));
            at = found;
        }
    }

    void cityBankRow_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("matures");
        QTest::addColumn<bool>("dated");
        QTest::newRow("none") << QByteArray(R"({"player_id":1})") << false << QString() << QString()
                              << false;
        QTest::newRow("nothing invested")
            << QByteArray(R"({"player_id":1,"city_bank":{"amount":0,"time_left":0}})") << false
            << QString() << QString() << false;
        // tests/data/user-money.json
        QTest::newRow("term running")
            << QByteArray(
                   R"({"player_id":1,"city_bank":{"amount":2398000000,"time_left":7073405}})")
            << true << u"$2,398,000,000"_s << u"Matures in 81d 20h"_s << true;
        QTest::newRow("term over")
            << QByteArray(R"({"player_id":1,"city_bank":{"amount":5000,"time_left":0}})") << true
            << u"$5,000"_s << u"Matured"_s << false;
    }

    void cityBankRow() {
        QFETCH(QByteArray, reply);
        QFETCH(bool, shown);
        QFETCH(QString, amount);
        QFETCH(QString, matures);
        QFETCH(bool, dated);
        MoneyTab tab;
        tab.harness.server.setReply(QStringLiteral("user/"), LoopbackReply::json(reply));
        QVERIFY(tab.harness.refresh());
        QCOMPARE(tab.shown("cityBankRowWidget"), shown);
        if (!shown)
            return;
        QCOMPARE(tab.label("cityBankAmountLabel")->text(), amount);
        QCOMPARE(tab.label("cityBankMaturesLabel")->text(), matures);
        QCOMPARE(tab.shown("cityBankDateLabel"), dated);
        QVERIFY(!dated || !tab.label("cityBankDateLabel")->text().isEmpty());
        const QStringList texts = accessibleTexts(tab.screen.get());
        for (const QString &text : {u"City Bank"_s, amount, matures})
            QVERIFY2(texts.contains(text), qPrintable(text));
        QCOMPARE(unreadableTexts(tab.screen.get()), QStringList());
    }

    void cityBankRowGoesWithTheInvestment() {
        MoneyTab tab;
        tab.harness.server.setReply(
            QStringLiteral("user/"),
            LoopbackReply::json(R"({"player_id":1,"city_bank":{"amount":100,"time_left":3660}})"));
        QVERIFY(tab.harness.refresh());
        QCOMPARE(tab.label("cityBankMaturesLabel")->text(), u"Matures in 1h 1m"_s);
        // The next poll counts from its own reply.
        tab.harness.clock.advance(600);
        tab.harness.server.setReply(
            QStringLiteral("user/"),
            LoopbackReply::json(R"({"player_id":1,"city_bank":{"amount":100,"time_left":3000}})"));
        QVERIFY(tab.harness.refresh());
        QCOMPARE(tab.label("cityBankMaturesLabel")->text(), u"Matures in 50m"_s);
        tab.harness.server.setReply(QStringLiteral("user/"),
                                    LoopbackReply::json(R"({"player_id":1,"money_onhand":7})"));
        QVERIFY(tab.harness.refresh());
        QVERIFY(!tab.shown("cityBankRowWidget"));
    }

    void shortcutsOpenTheirPages_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("page");
        QTest::newRow("send money") << "sendMoneyButton"
                                    << "https://game.invalid/sendcash.php";
        QTest::newRow("bazaar") << "bazaarButton"
                                << "https://game.invalid/bazaar.php";
        QTest::newRow("bank") << "bankButton"
                              << "https://game.invalid/bank.php";
    }

    void shortcutsOpenTheirPages() {
        QFETCH(QString, button);
        QFETCH(QString, page);
        // Also while still loading.
        MoneyTab tab;
        auto *shortcut = tab.screen->findChild<ActionButton *>(button);
        QVERIFY(shortcut);
        QTest::mouseClick(shortcut, Qt::LeftButton);
        QCOMPARE(tab.harness.opener.opened, QList<QUrl>{QUrl(page)});
    }

    void aSiteRootThatIsNoUrlOpensNothing() {
        AppStateHarness harness;
        harness.makeState();
        harness.site = TornSite(QUrl(QStringLiteral("not a url")));
        MoneyScreen screen(harness.screenContext());
        QTest::mouseClick(screen.findChild<ActionButton *>(QStringLiteral("bankButton")),
                          Qt::LeftButton);
        QVERIFY(harness.opener.opened.isEmpty());
    }

    void tabsBuildTheirScreens_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<QString>("className");
        QTest::newRow("money") << int(AppTab::money) << u"moneyScreenWidget"_s
                               << u"quillmere::MoneyScreen"_s;
        QTest::newRow("attacks") << int(AppTab::attacks) << u"attacksScreenWidget"_s
                                 << u"quillmere::AttacksScreen"_s;
        QTest::newRow("faction") << int(AppTab::faction) << u"factionScreenWidget"_s
                                 << u"quillmere::FactionScreen"_s;
        QTest::newRow("watchlist") << int(AppTab::watchlist) << u"watchlistScreenWidget"_s
                                   << u"quillmere::WatchlistScreen"_s;
    }

    void tabsBuildTheirScreens() {
        QFETCH(int, tab);
        QFETCH(QString, objectName);
        QFETCH(QString, className);
        AppStateHarness harness;
        harness.makeState();
        QWidget parent;
        QWidget *screen = createTabScreen(AppTab(tab), harness.screenContext(), &parent);
        QCOMPARE(QString::fromLatin1(screen->metaObject()->className()), className);
        QCOMPARE(screen->objectName(), objectName);
    }

    // Money, Faction, Watchlist and Attacks figures are drawn like the Status tab's timers: in the
    // text face, whose digits all take one width, not in a monospace face of their own.
    void figuresUseTheTextFace() {
        MoneyTab tab;
        tab.harness.server.setReply(QStringLiteral("user/"),
                                    LoopbackReply::json(accountUserReply()));
        tab.harness.server.setReply(QStringLiteral("faction/"),
                                    LoopbackReply::json(factionReply(3, 10, 200)));
        QVERIFY(tab.harness.refresh());
        FactionScreen faction(tab.harness.screenContext());
        WatchlistItem priced;
        priced.id = 206;
        priced.name = u"Xanax"_s;
        priced.lowestPrice = 850;
        priced.lowestPriceQuantity = 1;
        priced.secondLowestPrice = 900;
        WatchlistPriceRow row(priced);
        StatItem stat(u"Strength"_s, NamedColor::red);
        stat.setValue(u"1.5M"_s);
        ChainView status(tab.harness.tick);
        Chain chain;
        chain.current = 3;
        chain.maximum = 10;
        chain.timeout = 200;
        status.setChain(chain, tab.harness.clock.now());

        const QString textFace = QFontInfo(quillmere::font(FontRole::caption)).family();
        const QList<const QLabel *> figures{
            tab.label("cashValueLabel"),
            tab.label("pointsValueLabel"),
            faction.findChild<ThemedLabel *>(u"chainTimeLabel"_s),
            row.findChild<ThemedLabel *>(u"lowestPriceLabel"_s),
            row.findChild<ThemedLabel *>(u"priceDifferenceLabel"_s),
            stat.findChild<ThemedLabel *>(u"statValueLabel"_s),
            status.timeLabel(),
        };
        for (const QLabel *figure : figures) {
            QVERIFY(figure);
            QCOMPARE(QFontInfo(figure->font()).family(), textFace);
            QVERIFY2(!QFontInfo(figure->font()).fixedPitch(), qPrintable(figure->objectName()));
            const QFontMetricsF metrics(figure->font());
            for (char digit = '1'; digit <= '9'; ++digit) {
                QCOMPARE(metrics.horizontalAdvance(QLatin1Char(digit)),
                         metrics.horizontalAdvance(QLatin1Char('0')));
            }
        }
    }

    void everyTextIsReadable() {
        MoneyTab tab;
        QCOMPARE(unreadableTexts(tab.screen.get()), QStringList());
        tab.harness.server.setReply(QStringLiteral("user/"),
                                    LoopbackReply::json(accountUserReply()));
        QVERIFY(tab.harness.refresh());
        QCOMPARE(unreadableTexts(tab.screen.get()), QStringList());
        const QStringList texts = accessibleTexts(tab.screen.get());
        for (const char *text : {"Balance", "Cash", "$886,911", "Vault", "Points", "14251",
                                 "Send Money", "Bazaar", "Bank"})
            QVERIFY2(texts.contains(QLatin1String(text)), text);
        QVERIFY(!texts.contains(QStringLiteral("Loading...")));
    }
};

QTEST_MAIN(TestMoneyScreen)
#include "tst_moneyscreen.moc"
