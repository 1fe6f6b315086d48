#include "core/settings/settingsstore.h"
#include "core/state/appstate.h"
#include "core/state/watchlist.h"
#include "support/accessibletexts.h"
#include "support/appstateharness.h"
#include "ui/screens/settingsscreen.h"
#include "ui/screens/watchlistscreen.h"
#include "ui/widgets/actionbutton.h"
#include "ui/widgets/symbolbutton.h"
#include "ui/widgets/themedlabel.h"
#include "ui/widgets/toggleswitch.h"
#include "ui/widgets/watchlistpricerow.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <memory>

using namespace quillmere;
using namespace Qt::Literals::StringLiterals;

Q_DECLARE_METATYPE(quillmere::WatchlistItem)

namespace {

QByteArray market(qint64 price, qint64 amount, std::optional<qint64> second = std::nullopt) {
    QByteArray listings =
        QStringLiteral(R"({"price":%1,"amount":%2})").arg(price).arg(amount).toUtf8();
    if (second)
        listings += QStringLiteral(R"(,{"price":%1,"amount":1})").arg(*second).toUtf8();
    return R"({"itemmarket":{"listings":[)" + listings + "]}}";
}

WatchlistItem item(qint64 id, const QString &name, qint64 lowest = 0, qint64 quantity = 0,
                   qint64 second = 0) {
    WatchlistItem i;
    i.id = id;
    i.name = name;
    i.lowestPrice = lowest;
    i.lowestPriceQuantity = quantity;
    i.secondLowestPrice = second;
    return i;
}

QString marketPath(qint64 id) {
    return u"v2/market/%1"_s.arg(id);
}

struct WatchlistTab {
    explicit WatchlistTab(const QList<WatchlistItem> &stored = {}) {
        if (!stored.isEmpty()) {
            SettingsStore seed(harness.settingsPath());
            seed.setDocument(keys::watchlist, encodeWatchlistItemList(stored));
        }
        harness.makeState();
        // The keyring answers on the next turns of the event loop.
        keyReady = QTest::qWaitFor([this] { return harness.state->hasApiKey(); });
    }
    void show() {
        if (!screen)
            screen = std::make_unique<WatchlistScreen>(harness.screenContext());
        screen->show();
    }
    SymbolButton *button(const QString &name) const {
        return screen->findChild<SymbolButton *>(name);
    }
    bool shown(const QString &name) const {
        const QWidget *child = screen->findChild<QWidget *>(name);
        return child && child->isVisibleTo(screen.get());
    }
    bool shownIn(const QWidget *parent, const QString &name) const {
        const QWidget *child = parent->findChild<QWidget *>(name);
        return child && child->isVisibleTo(parent);
    }
    qsizetype marketRequests(qint64 id) const {
        return harness.server.requestsFor(marketPath(id)).size();
    }
    // Fetches every price once and waits for the pass to end.
    bool refreshPrices() {
        QSignalSpy finished(&harness.parts->watchlist, &Watchlist::refreshFinished);
        harness.parts->watchlist.refreshWatchlistPrices();
        return finished.wait(5000);
    }
    AppStateHarness harness;
    bool keyReady = false;
    std::unique_ptr<WatchlistScreen> screen;
};

} // namespace

class TestWatchlistScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void emptyStateMakesWayForTheAddPanel() {
        WatchlistTab tab;
        tab.show();
        QVERIFY(tab.shown(u"emptyStateWidget"_s));
        QVERIFY(!tab.shown(u"addItemPanelWidget"_s));
        QTest::mouseClick(tab.button(u"addItemButton"_s), Qt::LeftButton);
        QVERIFY(tab.shown(u"addItemPanelWidget"_s));
        QVERIFY(!tab.shown(u"emptyStateWidget"_s));
        QCOMPARE(tab.button(u"addItemButton"_s)->symbol(), u"minus.circle.fill"_s);
        QTest::mouseClick(tab.button(u"addItemButton"_s), Qt::LeftButton);
        QVERIFY(tab.shown(u"emptyStateWidget"_s));
        QCOMPARE(tab.button(u"addItemButton"_s)->symbol(), u"plus.circle.fill"_s);
    }

    void popularItemsInTwoColumns() {
        WatchlistTab tab;
        tab.show();
        QStringList names;
        for (const auto &popular : WatchlistScreen::popularItems())
            names << tab.button(u"popularItem%1Button"_s.arg(popular.id))->text();
        QCOMPARE(names, (QStringList{u"Xanax"_s, u"FHC"_s, u"Donator Pack"_s, u"Drug Pack"_s,
                                     u"Energy Drink"_s, u"First Aid Kit"_s}));
        QCOMPARE(WatchlistScreen::popularItems().at(0).id, 206);
        QCOMPARE(WatchlistScreen::popularItems().at(5).id, 68);
    }

    void choosingXanaxAddsItAndWaitsForItsPrice() {
        WatchlistTab tab;
        tab.harness.server.setReply(marketPath(206), LoopbackReply::json(market(850'000, 3)));
        tab.show();
        QTest::mouseClick(tab.button(u"addItemButton"_s), Qt::LeftButton);
        QTest::mouseClick(tab.button(u"popularItem206Button"_s), Qt::LeftButton);
        QCOMPARE(tab.harness.state->watchlistItems().size(), 1);
        QCOMPARE(tab.harness.state->watchlistItems().first().id, 206);
        QCOMPARE(tab.harness.state->watchlistItems().first().name, u"Xanax"_s);
        QVERIFY(!tab.shown(u"addItemPanelWidget"_s));
        QVERIFY(!tab.shown(u"emptyStateWidget"_s));
        WatchlistPriceRow *row = tab.screen->rowFor(206);
        QVERIFY(row);
        // The price is still on its way.
        QCOMPARE(row->status(), WatchlistPriceRow::Status::loading);
        QVERIFY(tab.shownIn(row, u"priceBusyIndicator"_s));
        QTRY_COMPARE(row->status(), WatchlistPriceRow::Status::price);
        QCOMPARE(row->findChild<ThemedLabel *>(u"lowestPriceLabel"_s)->text(), u"$850K"_s);
        QVERIFY(!tab.shownIn(row, u"priceBusyIndicator"_s));

        // Choosing it again only closes the panel.
        QTest::mouseClick(tab.button(u"addItemButton"_s), Qt::LeftButton);
        QTest::mouseClick(tab.button(u"popularItem206Button"_s), Qt::LeftButton);
        QVERIFY(!tab.shown(u"addItemPanelWidget"_s));
        QCOMPARE(tab.harness.state->watchlistItems().size(), 1);
    }

    void rowStatus_data() {
        QTest::addColumn<WatchlistItem>("stored");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("quantity"); // empty: not shown
        QTest::addColumn<QString>("difference");
        using S = WatchlistPriceRow::Status;
        QTest::newRow("cheaper by 50")
            << item(1, u"A"_s, 850, 1, 900) << int(S::price) << u"$850"_s << QString() << u"+$50"_s;
        QTest::newRow("quantity two") << item(1, u"A"_s, 850'000, 2, 850'000) << int(S::price)
                                      << u"$850K"_s << u"x2"_s << QString();
        QTest::newRow("no second listing") << item(1, u"A"_s, 1'250'000, 7, 0) << int(S::price)
                                           << u"$1.2M"_s << u"x7"_s << QString();
        QTest::newRow("not priced yet")
            << item(1, u"A"_s) << int(S::loading) << QString() << QString() << QString();
    }

    void rowStatus() {
        QFETCH(WatchlistItem, stored);
        QFETCH(int, status);
        QFETCH(QString, price);
        QFETCH(QString, quantity);
        QFETCH(QString, difference);
        WatchlistTab tab({stored});
        tab.harness.server.setReply(
            marketPath(stored.id),
            LoopbackReply::withBehaviour(LoopbackReply::Behaviour::NeverAnswer));
        tab.show();
        WatchlistPriceRow *row = tab.screen->rowFor(stored.id);
        QVERIFY(row);
        QCOMPARE(int(row->status()), status);
        if (row->status() != WatchlistPriceRow::Status::price)
            return;
        QCOMPARE(row->findChild<ThemedLabel *>(u"lowestPriceLabel"_s)->text(), price);
        QCOMPARE(tab.shownIn(row, u"quantityLabel"_s), !quantity.isEmpty());
        if (!quantity.isEmpty())
            QCOMPARE(row->findChild<ThemedLabel *>(u"quantityLabel"_s)->text(), quantity);
        QCOMPARE(tab.shownIn(row, u"priceDifferenceLabel"_s), !difference.isEmpty());
        if (!difference.isEmpty())
            QCOMPARE(row->findChild<ThemedLabel *>(u"priceDifferenceLabel"_s)->text(), difference);
    }

    void anErrorAfterAnOlderPriceShowsOnlyTheError() {
        WatchlistTab tab({item(206, u"Xanax"_s, 850'000, 2, 900'000)});
        tab.harness.server.setReply(marketPath(206), LoopbackReply::json("{}", 502));
        tab.show();
        WatchlistPriceRow *row = tab.screen->rowFor(206);
        QTRY_COMPARE(row->status(), WatchlistPriceRow::Status::error);
        QCOMPARE(row->findChild<ThemedLabel *>(u"priceErrorLabel"_s)->text(), u"HTTP 502"_s);
        QVERIFY(tab.shownIn(row, u"priceErrorLabel"_s));
        QVERIFY(!tab.shownIn(row, u"lowestPriceLabel"_s));
        QVERIFY(!tab.shownIn(row, u"priceBusyIndicator"_s));
        // The older price is kept for later.
        QCOMPARE(tab.harness.state->watchlistItems().first().lowestPrice, 850'000);
    }

    void visitsAskOnlyForPricesOlderThanAMinute() {
        const QList<qint64> ids{206, 367, 617, 370};
        QList<WatchlistItem> stored;
        for (qint64 id : ids)
            stored << item(id, u"Item %1"_s.arg(id));
        WatchlistTab tab(stored);
        for (qint64 id : ids)
            tab.harness.server.setReply(marketPath(id), LoopbackReply::json(market(1000 + id, 1)));
        tab.harness.server.setReply(marketPath(370), LoopbackReply::json("{}", 429));
        const auto requests = [&] {
            qsizetype all = 0;
            for (qint64 id : ids)
                all += tab.marketRequests(id);
            return all;
        };
        QSignalSpy finished(&tab.harness.parts->watchlist, &Watchlist::refreshFinished);
        // Five quick visits, most while the first pass is still going.
        tab.show();
        for (int visit = 1; visit < 5; ++visit) {
            tab.screen->hide();
            tab.screen->show();
        }
        QTRY_COMPARE(finished.count(), 5);
        QCOMPARE(requests(), 4);
        QCOMPARE(tab.harness.state->watchlistItems().at(3).error, u"HTTP 429"_s);

        // 59 seconds on, a visit still asks for nothing, the failed item included.
        tab.harness.clock.advance(59);
        tab.screen->hide();
        tab.screen->show();
        QTRY_COMPARE(finished.count(), 6);
        QCOMPARE(requests(), 4);
        // From a minute on, every price is asked for again.
        tab.harness.clock.advance(1);
        tab.screen->hide();
        tab.screen->show();
        QTRY_COMPARE(finished.count(), 7);
        QCOMPARE(requests(), 8);
        // The refresh button asks for all, however fresh.
        QTest::mouseClick(tab.button(u"refreshPricesButton"_s), Qt::LeftButton);
        QTRY_COMPARE(finished.count(), 8);
        QCOMPARE(requests(), 12);
    }

    void aPriceFromTheLastRunCountsOnTheFirstVisit() {
        WatchlistItem fresh = item(206, u"Xanax"_s, 850'000, 1);
        WatchlistItem old = item(367, u"FHC"_s, 9'000'000, 1);
        // The harness's clock starts where a fresh fake clock does.
        const QDateTime start = FakeClock().now();
        fresh.lastUpdated = start.addSecs(-30);
        old.lastUpdated = start.addSecs(-61);
        WatchlistTab tab({fresh, old});
        tab.harness.server.setReply(marketPath(206), LoopbackReply::json(market(800'000, 1)));
        tab.harness.server.setReply(marketPath(367), LoopbackReply::json(market(8'000'000, 1)));
        QSignalSpy finished(&tab.harness.parts->watchlist, &Watchlist::refreshFinished);
        tab.show();
        QVERIFY(finished.wait(5000));
        QCOMPARE(tab.marketRequests(206), 0);
        QCOMPARE(tab.marketRequests(367), 1);
    }

    void rowButtons() {
        WatchlistTab tab({item(206, u"Xanax"_s, 850, 1), item(367, u"FHC"_s, 5, 1)});
        tab.show();
        WatchlistPriceRow *row = tab.screen->rowFor(206);
        QTest::mouseClick(row->findChild<SymbolButton *>(u"openItemButton"_s), Qt::LeftButton);
        QCOMPARE(
            tab.harness.opener.opened,
            QList<QUrl>{QUrl(
                u"https://game.invalid/page.php?sid=ItemMarket#/market/view=item&itemID=206"_s)});
        QTest::mouseClick(row->findChild<SymbolButton *>(u"removeItemButton"_s), Qt::LeftButton);
        QCOMPARE(tab.harness.state->watchlistItems().size(), 1);
        QCOMPARE(tab.harness.state->watchlistItems().first().id, 367);
        QVERIFY(!tab.screen->rowFor(206));

        tab.harness.opener.opened.clear();
        QTest::mouseClick(tab.screen->findChild<ActionButton *>(u"itemMarketButton"_s),
                          Qt::LeftButton);
        QTest::mouseClick(tab.screen->findChild<ActionButton *>(u"pointsMarketButton"_s),
                          Qt::LeftButton);
        QCOMPARE(tab.harness.opener.opened,
                 (QList<QUrl>{QUrl(u"https://game.invalid/page.php?sid=ItemMarket"_s),
                              QUrl(u"https://game.invalid/pmarket.php"_s)}));
    }

    void targetPricePersistsFiresOnceAndRearms() {
        WatchlistTab tab({item(206, u"Xanax"_s, 1'000'000, 1)});
        tab.harness.server.setReply(
            marketPath(206), LoopbackReply::withBehaviour(LoopbackReply::Behaviour::NeverAnswer));
        tab.show();
        WatchlistPriceRow *row = tab.screen->rowFor(206);
        QTest::mouseClick(row->findChild<SymbolButton *>(u"priceAlertButton"_s), Qt::LeftButton);
        QVERIFY(row->isEditingAlert());
        auto *field = row->findChild<QLineEdit *>(u"targetPriceLineEdit"_s);
        QTest::keyClicks(field, u"900k"_s);
        QTest::mouseClick(row->findChild<SymbolButton *>(u"setTargetButton"_s), Qt::LeftButton);
        QVERIFY(!row->isEditingAlert());
        QCOMPARE(row->findChild<ThemedLabel *>(u"alertSummaryLabel"_s)->text(),
                 u"Alert at or below $900K"_s);
        QVERIFY(tab.shownIn(row, u"alertSummaryLabel"_s));

        // Saved with the list: a state built afresh reads it back.
        tab.screen.reset();
        tab.harness.makeState();
        QTRY_VERIFY(tab.harness.state->hasApiKey());
        QCOMPARE(tab.harness.state->watchlistItems().first().targetPrice, 900'000);

        const QList<std::pair<qint64, int>> rounds{
            {950'000, 0}, // above: nothing
            {850'000, 1}, // crossed: one alert
            {800'000, 1}, // still below: no second one
            {900'001, 1}, // back above: re-armed
            {900'000, 2}, // at the target counts
        };
        for (const auto &[price, alerts] : rounds) {
            tab.harness.server.setReply(marketPath(206), LoopbackReply::json(market(price, 1)));
            QVERIFY(tab.refreshPrices());
            QCOMPARE(tab.harness.notifier.sent.size(), alerts);
        }
        const auto &sent = tab.harness.notifier.sent.first();
        QCOMPARE(sent.title, u"Price Alert: Xanax"_s);
        QCOMPARE(sent.body, u"$850K on the market (target $900K)"_s);
        QVERIFY(sent.type == NotificationType::priceAlert);
        QCOMPARE(
            sent.page,
            QUrl(u"https://game.invalid/page.php?sid=ItemMarket#/market/view=item&itemID=206"_s));
        QCOMPARE(tab.harness.notifier.sent.last().body, u"$900K on the market (target $900K)"_s);
        // A fired alert stays fired across a restart: no repeat for the same crossing.
        tab.harness.makeState();
        QVERIFY(tab.harness.state->watchlistItems().first().alertFired);
    }

    void clearingTheTargetAndSwitchingAlertsOff() {
        WatchlistItem watched = item(206, u"Xanax"_s, 1'000'000, 1);
        watched.targetPrice = 900'000;
        WatchlistTab tab({watched});
        tab.harness.server.setReply(marketPath(206), LoopbackReply::json(market(850'000, 1)));
        tab.harness.settings->setPriceAlerts(false);
        QVERIFY(tab.refreshPrices());
        QVERIFY(tab.harness.notifier.sent.isEmpty());
        // Switched on again, the crossing that was left alone is reported.
        tab.harness.settings->setPriceAlerts(true);
        QVERIFY(tab.refreshPrices());
        QCOMPARE(tab.harness.notifier.sent.size(), 1);

        tab.show();
        WatchlistPriceRow *row = tab.screen->rowFor(206);
        QTest::mouseClick(row->findChild<SymbolButton *>(u"priceAlertButton"_s), Qt::LeftButton);
        QTest::mouseClick(row->findChild<SymbolButton *>(u"clearTargetButton"_s), Qt::LeftButton);
        QVERIFY(!tab.harness.state->watchlistItems().first().targetPrice);
        QVERIFY(!tab.shownIn(row, u"alertSummaryLabel"_s));
        QVERIFY(tab.refreshPrices());
        QCOMPARE(tab.harness.notifier.sent.size(), 1);
    }

    void typedTargetsFollowTheLocale_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("problem");
        QTest::newRow("decimal comma, en_US")
            << u"en_US"_s << u"1,5m"_s << u"Alert at or below $1.5M"_s << QString();
        QTest::newRow("decimal comma, de_DE")
            << u"de_DE"_s << u"1,5m"_s << u"Alert at or below $1.5M"_s << QString();
        QTest::newRow("grouping, de_DE")
            << u"de_DE"_s << u"850.000"_s << u"Alert at or below $850K"_s << QString();
        QTest::newRow("reads two ways, fr_FR")
            << u"fr_FR"_s << u"1.500"_s << QString()
            << u"Ambiguous: type the number without separators"_s;
        QTest::newRow("words") << u"en_US"_s << u"cheap"_s << QString()
                               << u"Use digits, with k, m or b at the end"_s;
    }

    void typedTargetsFollowTheLocale() {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(QString, summary);
        QFETCH(QString, problem);
        const QLocale saved;
        QLocale::setDefault(QLocale(locale));
        WatchlistTab tab({item(206, u"Xanax"_s, 1'000'000, 1)});
        tab.show();
        WatchlistPriceRow *row = tab.screen->rowFor(206);
        row->setEditingAlert(true);
        auto *field = row->findChild<QLineEdit *>(u"targetPriceLineEdit"_s);
        QTest::keyClicks(field, typed);
        QTest::keyClick(field, Qt::Key_Return);
        QLocale::setDefault(saved);
        auto *problemLabel = row->findChild<ThemedLabel *>(u"targetPriceProblemLabel"_s);
        if (problem.isEmpty()) {
            QVERIFY(!row->isEditingAlert());
            QCOMPARE(row->findChild<ThemedLabel *>(u"alertSummaryLabel"_s)->text(), summary);
            QVERIFY(!tab.shownIn(row, u"targetPriceProblemLabel"_s));
            return;
        }
        // Refused, never guessed: the editor stays open and says why, under the field.
        QVERIFY(row->isEditingAlert());
        QVERIFY(!tab.harness.state->watchlistItems().first().targetPrice);
        QVERIFY(tab.shownIn(row, u"targetPriceProblemLabel"_s));
        QCOMPARE(problemLabel->text(), problem);
        QCOMPARE(field->accessibleDescription(), problem);
        QVERIFY(problemLabel->geometry().top() >=
                field->mapTo(row, QPoint(0, field->height())).y());
        // Typing again takes the complaint away.
        QTest::keyClick(field, Qt::Key_Backspace);
        QVERIFY(!tab.shownIn(row, u"targetPriceProblemLabel"_s));
    }

    void theSettingsSwitchTurnsAlertsOff() {
        WatchlistTab tab;
        SettingsScreen settings(tab.harness.screenContext(), *tab.harness.apiKeys);
        auto *toggle = settings.findChild<ToggleSwitch *>(u"priceAlertsToggleSwitch"_s);
        QVERIFY(toggle);
        QVERIFY(toggle->isChecked());
        QCOMPARE(toggle->text(), u"Price Alerts"_s);
        settings.show();
        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(!tab.harness.settings->priceAlerts());
        SettingsStore reread(tab.harness.settingsPath());
        QVERIFY(!reread.priceAlerts());
        tab.harness.settings->setPriceAlerts(true);
        QVERIFY(toggle->isChecked());
    }

    void iconButtonsAreNamedAndTextsReadable() {
        WatchlistItem failed = item(367, u"FHC"_s, 100, 1);
        failed.error = u"No listings"_s;
        WatchlistItem target = item(206, u"Xanax"_s, 850, 3, 900);
        target.targetPrice = 900;
        WatchlistTab tab({target, failed, item(617, u"Donator Pack"_s)});
        for (qint64 id : {206, 367, 617})
            tab.harness.server.setReply(marketPath(id), LoopbackReply::withBehaviour(
                                                            LoopbackReply::Behaviour::NeverAnswer));
        tab.show();
        QCOMPARE(unreadableTexts(tab.screen.get()), QStringList());
        const QStringList texts = accessibleTexts(tab.screen.get());
        for (const QString &text :
             {u"Price Watch"_s, u"Refresh prices"_s, u"Add item"_s, u"Remove Xanax"_s,
              u"Remove FHC"_s, u"Price alert for Xanax"_s, u"$850"_s, u"x3"_s, u"+$50"_s,
              u"No listings"_s, u"Loading price"_s, u"Alert at or below $900"_s, u"Item Market"_s,
              u"Points"_s})
            QVERIFY2(texts.contains(text), qPrintable(text));
        QTest::mouseClick(tab.button(u"addItemButton"_s), Qt::LeftButton);
        QCOMPARE(unreadableTexts(tab.screen.get()), QStringList());
        QVERIFY(accessibleTexts(tab.screen.get()).contains(u"First Aid Kit"_s));
    }

    void emptyStateTexts() {
        WatchlistTab tab;
        tab.show();
        const QStringList texts = accessibleTexts(tab.screen.get());
        QVERIFY(texts.contains(u"No items watched"_s));
        QVERIFY(texts.contains(u"Track Item Market prices"_s));
    }
};

QTEST_MAIN(TestWatchlistScreen)
#include "tst_watchlistscreen.moc"
