/*
 * Pictures the alerts screen empty, with a few alerts and with many, and then as the panel shows
 * it after a click on the bell. render() fills a RecentAlerts through recordSome(), and save()
 * builds a short-lived screen over it for each picture. The second block keeps adding to one list,
 * so the order of its steps decides what each picture holds. Contexts carry only a pointer to the
 * list, so it is declared before the panel that uses it.
 */
#include "core/state/appstate.h"
#include "core/state/recentalerts.h"
#include "support/appstateharness.h"
#include "ui/screens/alertsscreen.h"
#include "ui/style/appearance.h"
#include "ui/widgets/symbolbutton.h"
#include "ui/window/panelwindow.h"
#include "uisupport/screenshotfolder.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTest>

#include <memory>

using namespace quillmere;

namespace {

// A few alerts of the kinds players see most, a minute or more apart.
void recordSome(RecentAlerts &recent, FakeClock &clock, int count) {
    const struct {
        const char *title;
        const char *body;
        NotificationType type;
    } kinds[] = {
        {"Energy 100%! ⚡️", "Your energy is full: 150/150", NotificationType::energy},
        {"Landed in Japan", "You have arrived in Japan", NotificationType::landed},
        {"Drug Cooldown Ready", "Your drug cooldown has ended", NotificationType::drugReady},
        {"Price Alert: Xanax", "Lowest price $812,000, at or below your $830,000",
         NotificationType::priceAlert},
        {"Chain Expiring! ⚠️", "Chain at 96 ends in 60 seconds",
         NotificationType::chainExpiring},
    };
    // Goes back far enough for the loop to end at the starting time. With a count of 6 the clock
    // drops by 2520 and then gains 6 times 420, so the newest alert is 420 old and the clock is
    // unchanged for the caller.
    clock.advance(-count * 420);
    for (int n = 0; n < count; ++n) {
        // The 5 must match the number of entries in kinds. A count of 6 uses each once and then
        // starts again with the energy alert.
        const auto &kind = kinds[n % 5];
        recent.record(QString::fromUtf8(kind.title), QString::fromUtf8(kind.body), kind.type,
                      QUrl(QStringLiteral("https://www.torn.com/index.php")));
        clock.advance(420);
    }
}

} // namespace

// Renders the alerts screen in its states for review, into $QUILLMERE_SCREENSHOT_DIR or a
// temporary folder.
class TestScreenshotsAlerts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        QVERIFY(m_folder.open());
    }

    // Passing false goes with render() fetching only "mode"; transparency is not varied here.
    void render_data() { addAppearanceRows(false); }

    void render() {
        QFETCH(AppearanceMode, mode);
        applyAppearance(*qApp, mode);
        {
            // Nothing fired yet and no reply: the reset alone.
            AppStateHarness harness;
            harness.makeState();
            RecentAlerts recent(harness.clock, harness.dir.filePath(QStringLiteral("r.json")));
            QVERIFY(save(harness, recent, QStringLiteral("alerts-empty")));
        }
        {
            AppStateHarness harness;
            harness.server.setReply(QStringLiteral("user/"), LoopbackReply::fixture(QStringLiteral(
                                                                 "user-combined-okay.json")));
            harness.makeState();
            // The reply has to be loaded before the pictures, or they would lack the user data
            // that sets this block apart from the empty one.
            QVERIFY(harness.refresh());
            RecentAlerts recent(harness.clock, harness.dir.filePath(QStringLiteral("r.json")));
            recordSome(recent, harness.clock, 6);
            QVERIFY(save(harness, recent, QStringLiteral("alerts-upnext")));
            // Adds to the six alerts already there, making 56 recorded in all.
            recordSome(recent, harness.clock, 50);
            QVERIFY(save(harness, recent, QStringLiteral("alerts-full")));

            // As the panel shows it, opened from the bell.
            ScreenContext context = harness.screenContext();
            context.recentAlerts = &recent;
            PanelWindow panel(context, *harness.apiKeys, {});
            panel.show();
            QTRY_VERIFY(!harness.state->isLoading());
            QVERIFY(shot(&panel, QStringLiteral("panel-bell")));
            QTest::mouseClick(panel.findChild<SymbolButton *>(QStringLiteral("recentAlertsButton")),
                              Qt::LeftButton);
            // Makes sure the click really switched the page, so a picture of the wrong one is not
            // saved under this name.
            QVERIFY(panel.isShowingAlertsScreen());
            QApplication::processEvents();
            QVERIFY(shot(&panel, QStringLiteral("panel-alerts")));
        }
        applyAppearance(*qApp, AppearanceMode::system);
    }

private:
    // The height of 400 is only a start: the screen is laid out at panel width first, then given
    // the height its content asks for. The screen is destroyed on return, so each call draws the
    // list as it is at that moment.
    bool save(AppStateHarness &harness, RecentAlerts &recent, const QString &name) {
        ScreenContext context = harness.screenContext();
        context.recentAlerts = &recent;
        AlertsScreen screen(context);
        screen.resize(PanelWindow::panelWidth, 400);
        screen.show();
        QApplication::processEvents();
        screen.resize(PanelWindow::panelWidth, screen.sizeHint().height());
        return shot(&screen, name);
    }
    bool shot(QWidget *widget, const QString &name) { return m_folder.save(*widget, name); }

    ScreenshotFolder m_folder;
};

QTEST_MAIN(TestScreenshotsAlerts)
#include "tst_screenshots_alerts.moc"
