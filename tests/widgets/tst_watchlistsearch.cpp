// The search field of the watchlist's add panel, over the item catalogue served by a loopback
// game server.
#include "core/settings/settingsstore.h"
#include "core/state/appstate.h"
#include "core/state/itemcatalog.h"
#include "core/state/watchlist.h"
#include "support/accessibletexts.h"
#include "support/appstateharness.h"
#include "ui/screens/watchlistscreen.h"
#include "ui/widgets/catalogmatchlist.h"
#include "ui/widgets/symbolbutton.h"
#include "ui/widgets/themedlabel.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTest>

#include <memory>

using namespace quillmere;
using namespace Qt::Literals::StringLiterals;
using CatalogStatus = ItemCatalog::Status;

namespace {

const QString cataloguePath = u"torn/"_s;

struct SearchTab {
    explicit SearchTab(
        const QList<WatchlistItem> &stored = {},
        const LoopbackReply &catalogue = LoopbackReply::fixture(u"torn-items.json"_s)) {
        if (!stored.isEmpty()) {
            SettingsStore seed(harness.settingsPath());
            seed.setDocument(keys::watchlist, encodeWatchlistItemList(stored));
        }
        harness.server.setReply(cataloguePath, catalogue);
        // Prices are not what these tests look at.
        for (qint64 id : {68, 196, 206, 530, 533, 617, 370, 817})
            harness.server.setReply(
                u"v2/market/%1"_s.arg(id),
                LoopbackReply::withBehaviour(LoopbackReply::Behaviour::NeverAnswer));
        harness.makeState();
        keyReady = QTest::qWaitFor([this] { return harness.state->hasApiKey(); });
        screen = std::make_unique<WatchlistScreen>(harness.screenContext());
        screen->show();
    }
    ItemCatalog &catalog() { return harness.parts->catalog; }
    // Opens the add panel and waits for the catalogue's reply.
    bool openPanel() {
        QTest::mouseClick(screen->findChild<SymbolButton *>(u"addItemButton"_s), Qt::LeftButton);
        return QTest::qWaitFor([this] { return catalog().status() != CatalogStatus::loading; },
                               5000);
    }
    QLineEdit *field() const { return screen->findChild<QLineEdit *>(u"itemSearchLineEdit"_s); }
    CatalogMatchList *list() const {
        return screen->findChild<CatalogMatchList *>(u"itemMatchesListWidget"_s);
    }
    ThemedLabel *statusLine() const {
        return screen->findChild<ThemedLabel *>(u"itemSearchStatusLabel"_s);
    }
    bool shown(const QWidget *widget) const { return widget && widget->isVisibleTo(screen.get()); }
    // The rows as screen readers read them: "name (description)".
    QStringList spokenRows() const {
        QStringList rows;
        QAccessibleInterface *view = QAccessible::queryAccessibleInterface(list());
        if (!view || view->role() != QAccessible::List)
            return {u"<not a list>"_s};
        for (int i = 0; i < view->childCount(); ++i) {
            QAccessibleInterface *row = view->child(i);
            if (row->role() != QAccessible::ListItem)
                return {u"<not a list item>"_s};
            rows << row->text(QAccessible::Name) + u" ("_s + row->text(QAccessible::Description) +
                        u")"_s;
        }
        return rows;
    }
    QList<qint64> watchedIds() const {
        QList<qint64> ids;
        for (const WatchlistItem &item : harness.state->watchlistItems())
            ids << item.id;
        return ids;
    }
    bool panelOpen() const { return screen->isAddPanelOpen(); }

    AppStateHarness harness;
    bool keyReady = false;
    std::unique_ptr<WatchlistScreen> screen;
};

WatchlistItem watched(qint64 id, const QString &name) {
    WatchlistItem item;
    item.id = id;
    item.name = name;
    return item;
}

} // namespace

class TestWatchlistSearch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void typingListsMatchesThatScreenReadersRead() {
        SearchTab tab;
        QVERIFY(tab.keyReady);
        QVERIFY(tab.openPanel());
        QVERIFY(tab.shown(tab.field()));
        QCOMPARE(tab.field()->accessibleName(), u"Search items"_s);
        QVERIFY(tab.field()->hasFocus() || !tab.screen->isActiveWindow());
        QVERIFY(!tab.shown(tab.list()));

        QTest::keyClicks(tab.field(), u"PACK"_s);
        QVERIFY(tab.shown(tab.list()));
        QCOMPARE(tab.spokenRows(), (QStringList{u"Donator Pack (Supply Pack, item 617)"_s,
                                                u"Drug Pack (Supply Pack, item 370)"_s,
                                                u"Six-Pack of Alcohol (Supply Pack, item 817)"_s}));
        // The popular items stay below.
        QVERIFY(tab.shown(tab.screen->findChild<SymbolButton *>(u"popularItem206Button"_s)));

        tab.field()->clear();
        QTest::keyClicks(tab.field(), u"sword"_s);
        QVERIFY(!tab.shown(tab.list()));
        QCOMPARE(tab.statusLine()->text(), u"No items match"_s);
        QVERIFY(accessibleTexts(tab.screen.get()).contains(u"No items match"_s));
        QCOMPARE(unreadableTexts(tab.screen.get()), QStringList());
    }

    void arrowsMoveAndEnterAdds() {
        SearchTab tab;
        QVERIFY(tab.openPanel());
        QTest::keyClicks(tab.field(), u"can"_s);
        QCOMPARE(tab.spokenRows().size(), 3);
        QCOMPARE(tab.list()->currentMatch()->name, u"Can of Munster"_s);
        const QList<std::pair<Qt::Key, QString>> steps{
            {Qt::Key_Down, u"Can of Taurine Elite"_s},
            {Qt::Key_Down, u"Cannabis"_s},
            {Qt::Key_Down, u"Cannabis"_s}, // the last row stays
            {Qt::Key_Up, u"Can of Taurine Elite"_s},
            {Qt::Key_Up, u"Can of Munster"_s},
            {Qt::Key_Up, u"Can of Munster"_s},
            {Qt::Key_Down, u"Can of Taurine Elite"_s},
        };
        for (const auto &[key, name] : steps) {
            QTest::keyClick(tab.field(), key);
            QCOMPARE(tab.list()->currentMatch()->name, name);
            // The focus stays in the field, which names the highlighted row.
            QVERIFY(tab.field()->accessibleDescription().startsWith(name + u", "_s));
        }
        QCOMPARE(tab.field()->accessibleDescription(),
                 u"Can of Taurine Elite, Energy Drink, item 533"_s);
        QTest::keyClick(tab.field(), Qt::Key_Return);
        QCOMPARE(tab.watchedIds(), QList<qint64>{533});
        QCOMPARE(tab.harness.state->watchlistItems().first().name, u"Can of Taurine Elite"_s);
        QVERIFY(!tab.panelOpen());
        QVERIFY(tab.field()->text().isEmpty());
    }

    void pickingWithTheKeyboardLeavesTheFocusOnTheAddButton_data() {
        QTest::addColumn<bool>("popular");
        QTest::newRow("a match, Enter in the field") << false;
        QTest::newRow("a popular item, Enter on it") << true;
    }
    void pickingWithTheKeyboardLeavesTheFocusOnTheAddButton() {
        QFETCH(bool, popular);
        SearchTab tab;
        tab.screen->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(tab.screen.get()));
        QVERIFY(tab.openPanel());
        QWidget *pressed = tab.field();
        if (popular) {
            pressed = tab.screen->findChild<SymbolButton *>(u"popularItem206Button"_s);
            QVERIFY(pressed);
            pressed->setFocus(Qt::TabFocusReason);
        } else {
            QTest::keyClicks(tab.field(), u"xanax"_s);
        }
        QVERIFY(pressed->hasFocus());
        QTest::keyClick(pressed, Qt::Key_Return);
        QCOMPARE(tab.watchedIds(), QList<qint64>{206});
        QVERIFY(!tab.panelOpen());
        QCOMPARE(QApplication::focusWidget(),
                 tab.screen->findChild<SymbolButton *>(u"addItemButton"_s));
    }

    void openingButtonsReadAsExpandedOrCollapsed() {
        SearchTab tab({watched(206, u"Xanax"_s)});
        QTRY_VERIFY(tab.screen->findChild<SymbolButton *>(u"priceAlertButton"_s));
        for (const QString &name : {u"addItemButton"_s, u"priceAlertButton"_s}) {
            auto *button = tab.screen->findChild<SymbolButton *>(name);
            QAccessibleInterface *node = QAccessible::queryAccessibleInterface(button);
            QVERIFY2(node->state().expandable, qPrintable(name));
            QVERIFY2(!node->state().expanded, qPrintable(name));
            node->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            QVERIFY2(node->state().expanded, qPrintable(name));
            node->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            QVERIFY2(!node->state().expanded, qPrintable(name));
        }
    }

    void enterAddsTheFirstMatchAndAnIdFindsItsItem() {
        SearchTab tab;
        QVERIFY(tab.openPanel());
        QTest::keyClicks(tab.field(), u"68"_s);
        QCOMPARE(tab.spokenRows().first(), u"First Aid Kit (Medical, item 68)"_s);
        QTest::keyClick(tab.field(), Qt::Key_Enter);
        QCOMPARE(tab.watchedIds(), QList<qint64>{68});
    }

    void aClickAddsTheMatch() {
        SearchTab tab;
        QVERIFY(tab.openPanel());
        QTest::keyClicks(tab.field(), u"a"_s);
        CatalogMatchList *list = tab.list();
        QVERIFY(list->count() > 3);
        const QString third = list->matches().at(2).name;
        const qint64 thirdId = list->matches().at(2).id;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(2)).center());
        QCOMPARE(tab.watchedIds(), QList<qint64>{thirdId});
        QCOMPARE(tab.harness.state->watchlistItems().first().name, third);
        QVERIFY(!tab.panelOpen());
    }

    void anItemAlreadyWatchedIsMarkedAndLeftAlone() {
        SearchTab tab({watched(206, u"My Xanax"_s)});
        QVERIFY(tab.openPanel());
        QTest::keyClicks(tab.field(), u"xanax"_s);
        QCOMPARE(tab.spokenRows(), QStringList{u"Xanax (Drug, item 206, already watched)"_s});
        QTest::keyClick(tab.field(), Qt::Key_Return);
        // As with a popular item already watched: the panel closes, the list stays as it was.
        QVERIFY(!tab.panelOpen());
        QCOMPARE(tab.watchedIds(), QList<qint64>{206});
        QCOMPARE(tab.harness.state->watchlistItems().first().name, u"My Xanax"_s);
    }

    void aChangingWatchlistKeepsTheHighlightedRow() {
        SearchTab tab({watched(206, u"Xanax"_s)});
        QVERIFY(tab.openPanel());
        QTest::keyClicks(tab.field(), u"an"_s);
        QCOMPARE(tab.spokenRows().size(), 4);
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(tab.field(), Qt::Key_Down);
        QCOMPARE(tab.list()->currentMatch()->id, 206);
        QCOMPARE(tab.spokenRows().at(3), u"Xanax (Drug, item 206, already watched)"_s);
        // Prices and removals change the watchlist while the user is on a row.
        tab.harness.parts->watchlist.removeFromWatchlist(206);
        QCOMPARE(tab.list()->currentMatch()->id, 206);
        QCOMPARE(tab.spokenRows().at(3), u"Xanax (Drug, item 206)"_s);
        QTest::keyClick(tab.field(), Qt::Key_Return);
        QCOMPARE(tab.watchedIds(), QList<qint64>{206});
    }

    void withoutTheCatalogueThePopularItemsStillWork() {
        SearchTab tab({}, LoopbackReply::json("{}", 502));
        QVERIFY(tab.openPanel());
        QVERIFY(tab.shown(tab.statusLine()));
        QCOMPARE(tab.statusLine()->text(), u"Item search unavailable: HTTP Error: 502"_s);
        QVERIFY(accessibleTexts(tab.screen.get())
                    .contains(u"Item search unavailable: HTTP Error: 502"_s));
        QTest::keyClicks(tab.field(), u"xan"_s);
        QVERIFY(!tab.shown(tab.list()));
        QTest::mouseClick(tab.screen->findChild<SymbolButton *>(u"popularItem206Button"_s),
                          Qt::LeftButton);
        QCOMPARE(tab.watchedIds(), QList<qint64>{206});
        QVERIFY(!tab.panelOpen());
    }

    void theCatalogueLeavesMemoryWithThePanel() {
        SearchTab tab;
        QVERIFY(tab.openPanel());
        QCOMPARE(tab.catalog().status(), CatalogStatus::ready);
        QVERIFY(tab.catalog().size() > 0);
        QTest::mouseClick(tab.screen->findChild<SymbolButton *>(u"addItemButton"_s),
                          Qt::LeftButton);
        QCOMPARE(tab.catalog().status(), CatalogStatus::closed);
        QCOMPARE(tab.catalog().size(), 0);

        // Leaving the tab with the panel open lets it go too; back on the tab it is there again,
        // from the cache, with nothing asked.
        QVERIFY(tab.openPanel());
        tab.screen->hide();
        QCOMPARE(tab.catalog().size(), 0);
        tab.screen->show();
        QVERIFY(tab.panelOpen());
        QCOMPARE(tab.catalog().status(), CatalogStatus::ready);
        QTest::keyClicks(tab.field(), u"xan"_s);
        QCOMPARE(tab.list()->count(), 1);
        QCOMPARE(tab.harness.server.requestsFor(cataloguePath).size(), 1);
        // A screen that goes away with the panel open leaves nothing behind.
        tab.screen.reset();
        QCOMPARE(tab.catalog().status(), CatalogStatus::closed);
    }
};

QTEST_MAIN(TestWatchlistSearch)
#include "tst_watchlistsearch.moc"
