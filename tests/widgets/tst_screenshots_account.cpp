// Renders the Money, Attacks, Faction and Watchlist tabs to PNG files for review, in each
// appearance, into $QUILLMERE_SCREENSHOT_DIR (or a temporary folder, named in the log).
#include "core/model/watchlistitem.h"
#include "core/settings/settingsstore.h"
#include "core/state/appstate.h"
#include "support/accountreplies.h"
#include "support/appstateharness.h"
#include "ui/screens/tabscreens.h"
#include "ui/style/appearance.h"
#include "ui/style/transparency.h"
#include "ui/widgets/watchlistpricerow.h"
#include "ui/window/panelwindow.h"
#include "uisupport/screenshotfolder.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace quillmere;

namespace {

// Just after the newest attack of the fixture, so the ages read in minutes and hours.
const QDateTime attacksNow = QDateTime::fromSecsSinceEpoch(1'637'000'000, Qt::UTC);

WatchlistItem watched(qint64 id, const QString &name, qint64 lowest, qint64 quantity,
                      qint64 second) {
    WatchlistItem item;
    item.id = id;
    item.name = name;
    item.lowestPrice = lowest;
    item.lowestPriceQuantity = quantity;
    item.secondLowestPrice = second;
    return item;
}

// Four rows in different states: 206 has a lowest price of 850,000 under its target of 900,000,
// 367 carries an error, 617 has zero for every price, and 370 has equal lowest and second lowest
// prices. render() looks up row 370 by its object name, so that id must stay in the list.
QList<WatchlistItem> watchedItems() {
    WatchlistItem priced = watched(206, QStringLiteral("Xanax"), 850'000, 3, 900'000);
    priced.targetPrice = 900'000;
    WatchlistItem failed = watched(367, QStringLiteral("FHC"), 12'000'000, 1, 12'500'000);
    failed.error = QStringLiteral("HTTP 502");
    return {priced, failed, watched(617, QStringLiteral("Donator Pack"), 0, 0, 0),
            watched(370, QStringLiteral("Drug Pack"), 1'250'000, 1, 1'250'000)};
}

// The account reply with some members replaced.
QByteArray accountReplyWith(const QJsonObject &changes) {
    // Starts from the same reply that Scene serves, so a picture differs only by the changes
    // passed in. insert() overwrites a top-level member whole: a changed "faction" object keeps
    // none of its former fields.
    QJsonObject reply = QJsonDocument::fromJson(accountUserReply(7)).object();
    for (auto it = changes.begin(); it != changes.end(); ++it)
        reply.insert(it.key(), it.value());
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

struct Scene {
    // The order matters: saved settings, replies and clock are prepared first, makeState() then
    // builds on them, and the refresh comes last. Replies can still be replaced afterwards, before
    // frame() opens a panel.
    explicit Scene(bool withData, const QList<WatchlistItem> &watched = {}) {
        if (!watched.isEmpty()) {
            // The seed store writes to the harness's settings path and is destroyed at the end of
            // this block, before makeState() runs, so the watchlist is already there when the
            // state is made.
            SettingsStore seed(harness.settingsPath());
            seed.setDocument(keys::watchlist, encodeWatchlistItemList(watched));
        }
        // Without data every poll fails, so the tabs keep their loading texts.
        harness.server.setReply(QStringLiteral("user/"),
                                withData ? LoopbackReply::json(accountUserReply(7))
                                         : LoopbackReply::json("{}", 500));
        // These are the same chain numbers as in the long-name reply in render(), 27 of 100 with a
        // timeout of 75, so the two headers can be compared.
        harness.server.setReply(QStringLiteral("faction/"),
                                LoopbackReply::json(factionReply(27, 100, 75)));
        // Prices never arrive, so every row keeps the state it was saved in.
        for (const auto &item : watched) {
            harness.server.setReply(
                QStringLiteral("v2/market/%1").arg(item.id),
                LoopbackReply::withBehaviour(LoopbackReply::Behaviour::NeverAnswer));
        }
        harness.clock.set(attacksNow);
        harness.makeState();
        // With a short timeout the unanswered price requests would fail while pictures are being
        // taken, and the rows would no longer show their saved state.
        harness.setRequestTimeout(std::chrono::minutes(1));
        if (withData)
            loaded = harness.refresh();
    }
    AppStateHarness harness;
    // Stays true when no data is wanted, since no refresh is tried then; otherwise it holds the
    // result of refresh().
    bool loaded = true;
};

} // namespace

// render() makes a Scene, gets an open panel on the wanted tab from frame() and hands it to
// save(). The panel is built from the scene's context and keys, so each block declares the scene
// before the panel and lets the panel go first.
class TestAccountScreenshots : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void render_data();
    void render();

private:
    bool save(QWidget *root, const QString &name);
    std::unique_ptr<QWidget> frame(Scene &scene, AppTab tab, bool reduce);

    ScreenshotFolder m_folder;
};

void TestAccountScreenshots::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    // A fixed locale keeps number and date formats the same on every machine. It is set before any
    // widget exists, so all of them pick it up.
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    QVERIFY(m_folder.open());
}

void TestAccountScreenshots::render_data() {
    addAppearanceRows(true);
}

// Opens a panel over the scene and moves it to the tab once loading has ended. The caller owns the
// panel, and a null result means the wait timed out.
std::unique_ptr<QWidget> TestAccountScreenshots::frame(Scene &scene, AppTab tab, bool reduce) {
    scene.harness.settings->setReduceTransparency(reduce);
    auto panel =
        std::make_unique<PanelWindow>(scene.harness.screenContext(), *scene.harness.apiKeys,
                                      [](const std::function<void()> &done) { done(); });
    panel->show();
    // The panel fetches as it opens; a picture taken before that settled shows a passing state.
    const bool settled = QTest::qWaitFor([&] {
        return !scene.harness.server.requestsFor(QStringLiteral("user/")).isEmpty() &&
               !scene.harness.state->isLoading();
    });
    if (!settled)
        return nullptr;
    panel->setCurrentTab(tab);
    return panel;
}

bool TestAccountScreenshots::save(QWidget *root, const QString &name) {
    // The pause runs the event loop, so a tab change, click or edit made just before is laid out
    // and painted in the picture. Callers therefore need no wait of their own for that.
    QTest::qWait(50);
    return m_folder.save(*root, name);
}

void TestAccountScreenshots::render() {
    QFETCH(AppearanceMode, mode);
    QFETCH(bool, reduce);
    applyAppearance(*qApp, mode);

    // Both loops below run over this list, and the second member starts the file names: "money"
    // gives money-loading and money-full.
    const QList<std::pair<AppTab, QString>> tabs{{AppTab::money, QStringLiteral("money")},
                                                 {AppTab::attacks, QStringLiteral("attacks")},
                                                 {AppTab::faction, QStringLiteral("faction")},
                                                 {AppTab::watchlist, QStringLiteral("watchlist")}};
    for (const auto &[tab, name] : tabs) {
        // Every user/ request of this scene is answered with status 500. Loading still comes to an
        // end, which is all that frame() waits for.
        Scene empty(false);
        auto root = frame(empty, tab, reduce);
        QVERIFY2(root, "the panel did not settle");
        QVERIFY(save(root.get(), name + QStringLiteral("-loading")));
    }
    for (const auto &[tab, name] : tabs) {
        // Only the watchlist tab gets saved items; for the other tabs the list stays empty and no
        // market replies are set.
        Scene full(true, tab == AppTab::watchlist ? watchedItems() : QList<WatchlistItem>{});
        QVERIFY(full.loaded);
        auto root = frame(full, tab, reduce);
        QVERIFY2(root, "the panel did not settle");
        QVERIFY(save(root.get(), name + QStringLiteral("-full")));
        if (tab == AppTab::watchlist) {
            auto *row =
                root->findChild<WatchlistPriceRow *>(QStringLiteral("watchlistRow370Widget"));
            QVERIFY(row);
            // Opens the editor in the panel already pictured, so this has to follow the "-full"
            // picture.
            row->setEditingAlert(true);
            QVERIFY(save(root.get(), name + QStringLiteral("-alert-editor")));
        }
    }
    {
        // A name far too long for the header, next to a live chain.
        Scene scene(true);
        // Replaced after the Scene has loaded its usual data and before frame() opens the panel,
        // whose own fetch then brings in the long name.
        scene.harness.server.setReply(
            QStringLiteral("faction/"),
            LoopbackReply::json(R"({"ID":9055,"respect":1234567,"name":"The Extraordinarily )"
                                R"(Long-Winded Brotherhood of Unnecessarily Verbose Names",)"
                                R"("chain":{"current":27,"max":100,"timeout":75}})"));
        auto root = frame(scene, AppTab::faction, reduce);
        QVERIFY(save(root.get(), QStringLiteral("faction-long-name")));
    }
    {
        Scene scene(true);
        // The reply keeps the rest of the account but swaps the faction for id 0 and the name
        // "None", which is how an account outside a faction looks here.
        scene.harness.server.setReply(
            QStringLiteral("user/"),
            LoopbackReply::json(accountReplyWith(
                {{QStringLiteral("faction"),
                  QJsonObject{{QStringLiteral("faction_id"), 0},
                              {QStringLiteral("faction_name"), QStringLiteral("None")}}}})));
        auto root = frame(scene, AppTab::faction, reduce);
        QVERIFY(save(root.get(), QStringLiteral("faction-outside")));
    }
    {
        Scene scene(true);
        // Only the cash on hand changes, to a negative amount; the other members stay as in the
        // money-full picture.
        scene.harness.server.setReply(
            QStringLiteral("user/"),
            LoopbackReply::json(accountReplyWith({{QStringLiteral("money_onhand"), -5000}})));
        auto root = frame(scene, AppTab::money, reduce);
        QVERIFY(save(root.get(), QStringLiteral("money-owed")));
    }
    {
        Scene scene(true, watchedItems());
        auto root = frame(scene, AppTab::watchlist, reduce);
        auto *row = root->findChild<WatchlistPriceRow *>(QStringLiteral("watchlistRow370Widget"));
        QVERIFY(row);
        row->setEditingAlert(true);
        auto *field = row->findChild<QLineEdit *>(QStringLiteral("targetPriceLineEdit"));
        // Digits followed by letters do not form a whole number, so the editor has something to
        // refuse.
        field->setText(QStringLiteral("12abc"));
        // Emits the signal directly, so it arrives without keyboard focus and whatever the field's
        // validator might say. The handlers of a direct connection have run by the time this
        // returns.
        QMetaObject::invokeMethod(field, "returnPressed");
        QVERIFY(save(root.get(), QStringLiteral("watchlist-alert-refused")));
    }
    {
        // No watched items are passed, so the tab shows its empty state. The torn/ reply is set
        // before the add button is clicked, because that click sends the request.
        Scene full(true);
        full.harness.server.setReply(QStringLiteral("torn/"),
                                     LoopbackReply::fixture(QStringLiteral("torn-items.json")));
        auto root = frame(full, AppTab::watchlist, reduce);
        QVERIFY2(root, "the panel did not settle");
        QVERIFY(save(root.get(), QStringLiteral("watchlist-empty")));
        QTest::mouseClick(root->findChild<QWidget *>(QStringLiteral("addItemButton")),
                          Qt::LeftButton);
        // Waits until the server has seen the request, not until the answer has been handled; the
        // pause in save() leaves time for that. The count covers the whole scene, so an earlier
        // torn/ request would make this fail.
        QVERIFY(QTest::qWaitFor(
            [&] { return full.harness.server.requestsFor(QStringLiteral("torn/")).size() == 1; }));
        QVERIFY(save(root.get(), QStringLiteral("watchlist-add-panel")));
        auto *search = root->findChild<QLineEdit *>(QStringLiteral("itemSearchLineEdit"));
        QVERIFY(search);
        // Typed key by key, the text goes through the field's normal input handling, which
        // setText() would skip. The Down key is also sent to the search field, not to a list.
        QTest::keyClicks(search, QStringLiteral("pack"));
        QTest::keyClick(search, Qt::Key_Down);
        QVERIFY(save(root.get(), QStringLiteral("watchlist-search")));
    }
    {
        Scene scene(true, watchedItems());
        // The same steps as for the add panel above, but the item list request fails with 502, and
        // this time the watchlist behind it is filled.
        scene.harness.server.setReply(QStringLiteral("torn/"), LoopbackReply::json("{}", 502));
        auto root = frame(scene, AppTab::watchlist, reduce);
        QTest::mouseClick(root->findChild<QWidget *>(QStringLiteral("addItemButton")),
                          Qt::LeftButton);
        QVERIFY(QTest::qWaitFor(
            [&] { return scene.harness.server.requestsFor(QStringLiteral("torn/")).size() == 1; }));
        QVERIFY(save(root.get(), QStringLiteral("watchlist-search-failed")));
    }
}

QTEST_MAIN(TestAccountScreenshots)
#include "tst_screenshots_account.moc"
