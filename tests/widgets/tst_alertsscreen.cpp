/*
 * Drives the alerts screen through a scripted app state: a clock moved by hand, a loopback server
 * with a captured reply, and an opener that lists the pages it was given. Most tests record alerts
 * or fetch the reply, move the clock and fire the shared tick, then read the rows back as a screen
 * reader would. Each test builds its own state, so nothing carries over between them. The last one
 * goes through the whole panel window instead, to check how the screen is reached and left.
 */
#include "core/state/appstate.h"
#include "core/state/recentalerts.h"
#include "support/accessibletexts.h"
#include "support/appstateharness.h"
#include "ui/screens/alertsscreen.h"
#include "ui/widgets/accessiblevalue.h"
#include "ui/widgets/recentalertrow.h"
#include "ui/widgets/symbolbutton.h"
#include "ui/widgets/themedlabel.h"
#include "ui/widgets/upcomingrow.h"
#include "ui/window/panelwindow.h"

#include <QAccessible>
#include <QStandardPaths>
#include <QTest>

#include <ctime>
#include <memory>

using namespace quillmere;

namespace {

// Serves both as the page recorded with an alert and as the page expected from the opener, so the
// address has to come through the list and the row unchanged.
const QUrl marketPage(QStringLiteral("https://www.torn.com/page.php?sid=ItemMarket#/market/"
                                     "view=search&itemID=206"));

// The screen over a state fed by the loopback server, with its own list of recent alerts.
struct AlertsTab {
    // The order matters: the state must exist before the context is taken from the harness, and
    // the list must be in the context before the screen is built from it.
    AlertsTab() {
        harness.makeState();
        recent = std::make_unique<RecentAlerts>(harness.clock, recentPath());
        ScreenContext context = harness.screenContext();
        context.recentAlerts = recent.get();
        screen = std::make_unique<AlertsScreen>(context);
        screen->resize(PanelWindow::panelWidth, 900);
        screen->show();
    }
    // Lies in the harness's own directory. Tests that read the file a second time need the same
    // path, and need the harness to be still alive.
    QString recentPath() const {
        return harness.dir.filePath(QStringLiteral("recent-alerts.json"));
    }
    // "name | value" of each row, top to bottom.
    QStringList upcoming() const {
        QStringList rows;
        // Reads the accessible name and value rather than the painted labels, so a row that draws
        // correctly but tells a screen reader something else fails here.
        for (const UpcomingRow *row : screen->upcomingRows())
            rows.append(row->accessibleName() + QStringLiteral(" | ") + accessibleValue(*row));
        return rows;
    }
    QStringList recentTitles() const {
        QStringList rows;
        for (const RecentAlertRow *row : screen->recentRows())
            rows.append(row->accessibleName());
        return rows;
    }
    // Moves the clock first and then fires once, however many seconds have passed: whatever
    // listens to the tick must work from the current time, not count the ticks.
    void tick(qint64 seconds) {
        harness.clock.advance(seconds);
        harness.tick.fire();
    }
    // Declared in order of dependence. Members are destroyed in reverse, so the screen goes first,
    // then the list it points to, then the harness whose clock the list was given.
    AppStateHarness harness;
    std::unique_ptr<RecentAlerts> recent;
    std::unique_ptr<AlertsScreen> screen;
};

} // namespace

// QTest runs the private slots in the order they are declared, with initTestCase before the rest.
class TestAlertsScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        // The expected texts hold English day names and AM/PM times, so the locale and the time
        // zone are fixed before any test formats a date. Without tzset the C library could keep
        // using a zone it read earlier.
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        qputenv("TZ", "UTC");
        tzset();
    }

    // From the captured reply, received at 12:00 UTC: bars, cooldowns, the reset and the bank.
    void upNextFollowsTheReplyAndTicks() {
        AlertsTab tab;
        // Before any reply only the reset is known.
        QCOMPARE(tab.upcoming(),
                 QStringList{QStringLiteral("Daily Reset | in 12:00:00, at Tue 12:00 AM")});
        QVERIFY(tab.screen->isTicking());

        tab.harness.server.setReply(QStringLiteral("user/"), LoopbackReply::fixture(QStringLiteral(
                                                                 "user-combined-okay.json")));
        QVERIFY(tab.harness.refresh());
        // The fetch is stamped with the harness's clock, not the system's. That is what makes the
        // exact countdowns below repeatable.
        const QDateTime fetched = tab.harness.state->lastFetchTime();
        QCOMPARE(fetched, tab.harness.clock.now());
        const QStringList first = tab.upcoming();
        QCOMPARE(first.size(), 8);
        QCOMPARE(first.at(0), QStringLiteral("Nerve Full | in 44:23, at 12:44 PM"));
        QCOMPARE(first.at(1), QStringLiteral("Energy Full | in 49:23, at 12:49 PM"));
        QCOMPARE(first.at(2), QStringLiteral("Medical Cooldown Ends | in 2:06:32, at 2:06 PM"));
        QCOMPARE(first.at(6), QStringLiteral("Daily Reset | in 12:00:00, at Tue 12:00 AM"));
        // Compares the beginning alone; the date after "at" is left open.
        QVERIFY2(first.at(7).startsWith(QStringLiteral("Bank Investment Matures | in 79d 0h, at ")),
                 qPrintable(first.at(7)));
        // Kept across the next tick and read again afterwards, so a tick on which no countdown
        // ends has to update the row in place, not replace it.
        const UpcomingRow *top = tab.screen->upcomingRows().first();
        QCOMPARE(top->findChild<ThemedLabel *>(QStringLiteral("timeLeftLabel"))->text(),
                 QStringLiteral("44:23"));

        // Each second of the shared tick counts down.
        tab.tick(1);
        QCOMPARE(tab.upcoming().at(0), QStringLiteral("Nerve Full | in 44:22, at 12:44 PM"));
        QCOMPARE(top->findChild<ThemedLabel *>(QStringLiteral("timeLeftLabel"))->text(),
                 QStringLiteral("44:22"));
        // At its moment a countdown leaves the list, before any new reply.
        tab.tick(2662);
        // 1 + 2662 = 2663 seconds have passed, which is exactly 44:23, so the nerve row is at zero
        // and gone. Energy had 49:23, or 2963 seconds, which leaves 300: "in 5:00".
        QCOMPARE(tab.upcoming().size(), 7);
        QCOMPARE(tab.upcoming().at(0), QStringLiteral("Energy Full | in 5:00, at 12:49 PM"));
    }

    void ticksOnlyWhileShown() {
        AlertsTab tab;
        QVERIFY(tab.screen->isTicking());
        tab.screen->hide();
        QVERIFY(!tab.screen->isTicking());
        // Hiding the screen must stop the shared tick as well, since nothing else here is
        // listening to it.
        QVERIFY(!tab.harness.tick.isRunning());
        // Time went on meanwhile: shown again, it is right at once.
        tab.harness.clock.advance(3600);
        tab.screen->show();
        QVERIFY(tab.screen->isTicking());
        // The clock moved 3600 seconds without the tick being fired, so the step from 12:00:00 to
        // 11:00:00 can come only from showing the screen again.
        QCOMPARE(tab.upcoming(),
                 QStringList{QStringLiteral("Daily Reset | in 11:00:00, at Tue 12:00 AM")});
    }

    void recentNewestFirstAndAClickOpensItsPage() {
        AlertsTab tab;
        // isVisibleTo asks whether the label would show whenever the screen does, so the answer
        // does not depend on the window really being on a display.
        QVERIFY(tab.screen->findChild<ThemedLabel *>(QStringLiteral("noRecentAlertsLabel"))
                    ->isVisibleTo(tab.screen.get()));
        tab.recent->record(QStringLiteral("Energy 100%! ⚡️"),
                           QStringLiteral("Your energy is full"), NotificationType::energy,
                           QUrl(QStringLiteral("https://www.torn.com/gym.php")));
        tab.harness.clock.advance(120);
        tab.recent->record(QStringLiteral("Price Alert: Xanax"), QStringLiteral("$830,000"),
                           NotificationType::priceAlert, marketPage);
        QCOMPARE(tab.recentTitles(), (QStringList{QStringLiteral("Price Alert: Xanax"),
                                                  QStringLiteral("Energy 100%! ⚡️")}));
        QVERIFY(!tab.screen->findChild<ThemedLabel *>(QStringLiteral("noRecentAlertsLabel"))
                     ->isVisibleTo(tab.screen.get()));
        // Row 1 is the alert recorded first, as the newest stands on top. It is 120 seconds old
        // here, hence "2m ago", and 180 seconds old after the tick below.
        RecentAlertRow *older = tab.screen->recentRows().at(1);
        QCOMPARE(older->accessibleDescription(), QStringLiteral("Your energy is full"));
        QCOMPARE(accessibleValue(*older), QStringLiteral("2m ago"));
        // Ages grow with the tick.
        tab.tick(60);
        QCOMPARE(accessibleValue(*older), QStringLiteral("3m ago"));
        QCOMPARE(older->findChild<ThemedLabel *>(QStringLiteral("alertAgeLabel"))->text(),
                 QStringLiteral("3m ago"));

        QTest::mouseClick(tab.screen->recentRows().at(0), Qt::LeftButton);
        QCOMPARE(tab.harness.opener.opened, QList<QUrl>{marketPage});
        // A screen reader's press is the same click.
        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(older);
        // An accessible interface without actions returns null here, so this is checked before the
        // press.
        QVERIFY(node && node->actionInterface());
        QCOMPARE(node->role(), QAccessible::ListItem);
        QCOMPARE(node->text(QAccessible::Name), QStringLiteral("Energy 100%! ⚡️"));
        node->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // The opener's list grows with each page opened. Two entries in this order show that the
        // click and the press each opened one page, and each the page of its own row.
        QCOMPARE(tab.harness.opener.opened,
                 (QList<QUrl>{marketPage, QUrl(QStringLiteral("https://www.torn.com/gym.php"))}));
    }

    // Emoji in the colour emoji font, as the rest of the app draws them; readers get the text.
    void recentTitlesDrawEmojiInColour() {
        AlertsTab tab;
        tab.recent->record(QStringLiteral("Landed in Japan"), QString(), NotificationType::landed,
                           QUrl());
        tab.recent->record(QStringLiteral("Energy 100%! \u26A1\uFE0F"), QString(),
                           NotificationType::energy, QUrl());
        // Looks the row up afresh on each call. Row 0 is the Energy alert, recorded last, and row
        // 1 the one without emoji.
        const auto titleOf = [&](int row) {
            return tab.screen->recentRows().at(row)->findChild<ThemedLabel *>(
                QStringLiteral("alertTitleLabel"));
        };
        // Saturated pixels: text is drawn in grey shades, the colour font's lightning in yellow.
        const auto hasColour = [](ThemedLabel *label) {
            const QImage image = label->grab().toImage();
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    // Both are on a scale of 0 to 255. Grey has saturation 0, but a nearly black
                    // pixel such as (10, 0, 0) has 255, so the brightness is tested too.
                    if (c.hsvSaturation() > 120 && c.value() > 120)
                        return true;
                }
            }
            return false;
        };
        QVERIFY(hasColour(titleOf(0)));
        // The counterpart to the line above: a title without emoji must not count as coloured, or
        // the check would prove nothing.
        QVERIFY(!hasColour(titleOf(1)));
        QCOMPARE(titleOf(0)->accessibleName(), QStringLiteral("Energy 100%! \u26A1\uFE0F"));
        QCOMPARE(QAccessible::queryAccessibleInterface(tab.screen->recentRows().at(0))
                     ->text(QAccessible::Name),
                 QStringLiteral("Energy 100%! \u26A1\uFE0F"));
        QCOMPARE(unreadableTexts(tab.screen.get()), QStringList());

        // Too narrow for the whole title: cut before the emoji, never through it.
        titleOf(0)->resize(titleOf(0)->fontMetrics().horizontalAdvance(QStringLiteral("Energy 1")),
                           titleOf(0)->height());
        // The label is now as wide as "Energy 1", so the end of the title, lightning included, no
        // longer fits. The accessible name and the tooltip must still hold the whole title.
        QVERIFY(!hasColour(titleOf(0)));
        QCOMPARE(titleOf(0)->accessibleName(), QStringLiteral("Energy 100%! \u26A1\uFE0F"));
        QCOMPARE(titleOf(0)->toolTip(), QStringLiteral("Energy 100%! \u26A1\uFE0F"));
    }

    // An alert kept from before without a page it may open opens nothing.
    void rowWithoutAPageOpensNothing() {
        AlertsTab tab;
        tab.recent->record(QStringLiteral("Landed in Japan"), QString(), NotificationType::landed,
                           QUrl());
        QTest::mouseClick(tab.screen->recentRows().at(0), Qt::LeftButton);
        QVERIFY(tab.harness.opener.opened.isEmpty());
    }

    void clearEmptiesTheList() {
        AlertsTab tab;
        auto *clear = tab.screen->findChild<SymbolButton *>(QStringLiteral("clearRecentButton"));
        QVERIFY(clear);
        QVERIFY(!clear->isEnabled());
        tab.recent->record(QStringLiteral("Landed in Japan"), QString(), NotificationType::landed,
                           QUrl());
        // No tick was fired: the button has to follow the list's own changes.
        QVERIFY(clear->isEnabled());
        QCOMPARE(clear->accessibleName(), QStringLiteral("Clear"));
        QTest::mouseClick(clear, Qt::LeftButton);
        QVERIFY(tab.screen->recentRows().isEmpty());
        // The button must empty the list behind the screen, not just take the rows away.
        QVERIFY(tab.recent->entries().isEmpty());
        QVERIFY(tab.screen->findChild<ThemedLabel *>(QStringLiteral("noRecentAlertsLabel"))
                    ->isVisibleTo(tab.screen.get()));
        QVERIFY(!clear->isEnabled());
        // Gone for good.
        RecentAlerts again(tab.harness.clock, tab.recentPath());
        // Reads the same file while the first list is still alive, so clearing must have written
        // the file at once, not when the list is destroyed.
        QVERIFY(again.entries().isEmpty());
    }

    // What a restart finds in the file is what the screen shows.
    void recentSurvivesARestart() {
        auto first = std::make_unique<AlertsTab>();
        // The clock stands still in this loop, so all 55 alerts share one time and their order has
        // to come from the order of recording.
        for (int n = 1; n <= 55; ++n)
            first->recent->record(QStringLiteral("Alert %1").arg(n), QString(),
                                  NotificationType::landed, QUrl());
        const QString path = first->recentPath();
        // The screen points to the list, so it goes first. The rest of first stays, because the
        // file lies in its harness's directory.
        first->screen.reset();
        first->recent.reset();

        AlertsTab second;
        RecentAlerts restored(second.harness.clock, path);
        ScreenContext context = second.harness.screenContext();
        context.recentAlerts = &restored;
        AlertsScreen screen(context);
        // The list keeps the newest 50 of the 55, so 55 down to 6 remain and alerts 1 to 5 are
        // dropped.
        QCOMPARE(screen.recentRows().size(), 50);
        QCOMPARE(screen.recentRows().first()->accessibleName(), QStringLiteral("Alert 55"));
        QCOMPARE(screen.recentRows().last()->accessibleName(), QStringLiteral("Alert 6"));
    }

    void everyTextIsReadable() {
        AlertsTab tab;
        tab.harness.server.setReply(QStringLiteral("user/"), LoopbackReply::fixture(QStringLiteral(
                                                                 "user-combined-okay.json")));
        QVERIFY(tab.harness.refresh());
        tab.recent->record(QStringLiteral("Energy 100%! ⚡️"),
                           QStringLiteral("Your energy is full"), NotificationType::energy, QUrl());
        QCOMPARE(unreadableTexts(tab.screen.get()), QStringList());
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(
            tab.screen->findChild<QWidget *>(QStringLiteral("upNextListWidget")));
        // Null if the widget was not found, too, so this covers both lookups.
        QVERIFY(list);
        QCOMPARE(list->role(), QAccessible::List);
        QCOMPARE(list->text(QAccessible::Name), QStringLiteral("Up Next"));
        QCOMPARE(list->childCount(), 8);
        QCOMPARE(list->child(0)->role(), QAccessible::ListItem);
        QCOMPARE(list->child(0)->text(QAccessible::Name), QStringLiteral("Nerve Full"));
        QCOMPARE(list->child(0)->text(QAccessible::Value), QStringLiteral("in 44:23, at 12:44 PM"));
    }

    // The bell in the header opens the screen, built only then; Back returns to the tabs.
    void bellOpensTheScreen() {
        AppStateHarness harness;
        harness.makeState();
        // The keys become ready through the event loop, so the test waits for them before it
        // builds the panel.
        QVERIFY(QTest::qWaitFor([&] { return harness.apiKeys->isReady(); }));
        RecentAlerts recent(harness.clock, harness.dir.filePath(QStringLiteral("recent.json")));
        ScreenContext context = harness.screenContext();
        context.recentAlerts = &recent;
        PanelWindow panel(context, *harness.apiKeys, {});
        panel.show();
        // Past the wait for the first data, which covers the panel.
        harness.server.setReply(QStringLiteral("user/"),
                                LoopbackReply::fixture(QStringLiteral("user-combined-okay.json")));
        QVERIFY(harness.refresh());
        QTRY_VERIFY(!harness.state->isLoading());
        // Shows that the panel does not build the screen in advance.
        QVERIFY(!panel.findChild<AlertsScreen *>());
        auto *bell = panel.findChild<SymbolButton *>(QStringLiteral("recentAlertsButton"));
        QVERIFY(bell);
        QCOMPARE(bell->accessibleName(), QStringLiteral("Recent Alerts"));
        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(bell);
        QVERIFY(node && node->actionInterface());
        node->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(panel.isShowingAlertsScreen());
        // One button with two roles: it reads "Settings" on the tabs and "Back" on the alerts
        // screen, so the same pointer serves to the end of the test.
        auto *back = panel.findChild<SymbolButton *>(QStringLiteral("settingsButton"));
        QCOMPARE(back->text(), QStringLiteral("Back"));
        QTest::mouseClick(back, Qt::LeftButton);
        QVERIFY(!panel.isShowingAlertsScreen());
        QCOMPARE(back->text(), QStringLiteral("Settings"));
        QTest::mouseClick(bell, Qt::LeftButton);
        QVERIFY(panel.isShowingAlertsScreen());
        // Opening it a second time shows the screen built before; a second copy would make this 2.
        QCOMPARE(panel.findChildren<AlertsScreen *>().size(), 1);
        // Settings from here, and back from the settings to the tabs.
        panel.setShowSettings(true);
        QVERIFY(panel.isShowingSettingsScreen());
        QTest::mouseClick(back, Qt::LeftButton);
        QVERIFY(!panel.isShowingSettingsScreen());
        // Settings were opened from the alerts screen, yet Back does not step through it again.
        QVERIFY(!panel.isShowingAlertsScreen());
    }
};

QTEST_MAIN(TestAlertsScreen)
#include "tst_alertsscreen.moc"
