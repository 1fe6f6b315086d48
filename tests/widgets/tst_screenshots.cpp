/*
 * Each data row of render() applies one appearance, then works through separate blocks that open a
 * panel or a bare screen over a Scene, wait for the wanted state and save a picture. Every block
 * builds its own Scene, so replies, settings and clock changes made in one do not reach the next.
 * Widgets are declared after the Scene whose objects they were given, so they are destroyed before
 * it. QVERIFY returns from the function when it fails, so one failed picture ends the row and the
 * later ones are not made.
 */
#include "core/api/qtwebposter.h"
#include "core/forward/alertforwarder.h"
#include "core/forward/forwardingsetup.h"
#include "core/history/history.h"
#include "core/history/memoryhistorystore.h"
#include "core/settings/settingsstore.h"
#include "core/state/appstate.h"
#include "support/appstateharness.h"
#include "ui/screens/creditsscreen.h"
#include "ui/screens/settingsscreen.h"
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

const QString releasePath = QStringLiteral("releases/repos/quillmere/quillmere/releases/latest");

struct Scene {
    explicit Scene(const QString &key = AppStateHarness::testKey())
        : harness(key) {
        harness.server.setReply(QStringLiteral("user/"),
                                LoopbackReply::fixture(QStringLiteral("user-combined-okay.json")));
        // The high version in tag_name matters: the settings block waits until updateAvailable()
        // holds a value, and it comes from this reply.
        harness.server.setReply(releasePath,
                                LoopbackReply::json(R"({"tag_name":"v9.9.0","html_url":)"
                                                    R"("https://example.invalid/r","body":""})"));
        harness.makeState();
        history = std::make_unique<History>(historyStore, *harness.settings, harness.clock);
        // ForwardingSetup is given *forwarder, so the forwarder has to be created first.
        forwarder = std::make_unique<AlertForwarder>(poster, harness.clock);
        forwarding =
            std::make_unique<ForwardingSetup>(*forwarder, harness.keyring, *harness.settings);
    }
    // With the history, so its controls and plots are in the pictures.
    ScreenContext context() {
        // Starts from the harness's context and adds plain pointers to objects this Scene still
        // owns, so the result must not be used after the Scene is gone.
        ScreenContext screens = harness.screenContext();
        screens.history = history.get();
        screens.forwarding = forwarding.get();
        return screens;
    }
    std::unique_ptr<PanelWindow> panel() {
        return std::make_unique<PanelWindow>(context(), *harness.apiKeys,
                                             [](const std::function<void()> &done) { done(); });
    }
    // Both conditions are needed, as isLoading() is also false before a first request has started.
    // Gives false if the wait times out.
    bool loaded() {
        return QTest::qWaitFor([this] {
            return harness.state->lastUpdated().isValid() && !harness.state->isLoading();
        });
    }
    // Declared first and so destroyed last, after the history and forwarding objects that were
    // built from its settings, clock and keyring.
    AppStateHarness harness;
    MemoryHistoryStore historyStore;
    std::unique_ptr<History> history;
    QtWebPoster poster;
    std::unique_ptr<AlertForwarder> forwarder;
    std::unique_ptr<ForwardingSetup> forwarding;
};

} // namespace

// Renders every screen to PNG files for review, into $QUILLMERE_SCREENSHOT_DIR or a temporary
// folder.
class TestScreenshots : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void render_data();
    void render();

private:
    bool save(QWidget *widget, const QString &name) { return m_folder.save(*widget, name); }

    ScreenshotFolder m_folder;
};

void TestScreenshots::initTestCase() {
    // Sends QStandardPaths to test locations, so the run leaves the user's own files alone. It has
    // to come before anything looks up a path.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_folder.open());
}

void TestScreenshots::render_data() {
    // render() fetches "mode" and "reduce" by name from these rows, so the column names and types
    // must match its QFETCH lines.
    addAppearanceRows(true);
}

void TestScreenshots::render() {
    QFETCH(AppearanceMode, mode);
    QFETCH(bool, reduce);
    applyAppearance(*qApp, mode);

    {
        // The braces are needed: with round brackets this line would declare a function named
        // first instead of a variable.
        Scene first{QString()};
        first.harness.settings->setReduceTransparency(reduce);
        auto panel = first.panel();
        panel->show();
        QTest::qWait(100);
        QVERIFY(save(panel.get(), QStringLiteral("panel-firstrun")));
    }
    {
        Scene s;
        s.harness.settings->setReduceTransparency(reduce);
        // The long timeout keeps the unanswered request pending, so the panel is still loading
        // when the picture is taken.
        s.harness.setRequestTimeout(std::chrono::minutes(1));
        s.harness.server.setReply(
            QStringLiteral("user/"),
            LoopbackReply::withBehaviour(LoopbackReply::Behaviour::NeverAnswer));
        auto panel = s.panel();
        panel->show();
        QTRY_VERIFY(s.harness.state->isLoading());
        QVERIFY(save(panel.get(), QStringLiteral("panel-loading")));
    }
    {
        Scene s;
        s.harness.settings->setReduceTransparency(reduce);
        auto panel = s.panel();
        panel->show();
        QVERIFY(s.loaded());
        QVERIFY(save(panel.get(), QStringLiteral("panel-status")));
        // One panel serves all three pictures, so the order counts: each click starts from the
        // page the step before left open.
        QTest::mouseClick(panel->findChild<SymbolButton *>(QStringLiteral("travelTabButton")),
                          Qt::LeftButton);
        QVERIFY(save(panel.get(), QStringLiteral("panel-travel")));
        QTest::mouseClick(panel->findChild<SymbolButton *>(QStringLiteral("settingsButton")),
                          Qt::LeftButton);
        QTest::qWait(50);
        QVERIFY(save(panel.get(), QStringLiteral("panel-settings")));
    }
    {
        Scene s;
        s.harness.settings->setReduceTransparency(reduce);
        s.harness.clock.advance(3600);
        auto panel = s.panel();
        panel->show();
        QVERIFY(s.loaded());
        QTRY_VERIFY(s.harness.state->showFeedbackPrompt());
        QVERIFY(save(panel.get(), QStringLiteral("panel-feedback")));
    }
    {
        Scene s;
        s.harness.settings->setReduceTransparency(reduce);
        QTest::qWait(20);
        SettingsScreen settings(s.context(), *s.harness.apiKeys);
        s.harness.state->checkForAppUpdates();
        QTRY_VERIFY(s.harness.state->updateAvailable().has_value());
        QTest::mouseClick(
            settings.findChild<SymbolButton *>(QStringLiteral("apiUsageDisclosureButton")),
            Qt::LeftButton);
        // The screen is first laid out at the real panel width with height to spare, and only then
        // asked for its size hint, so the final height fits the content at that width.
        settings.resize(PanelWindow::panelWidth, 2000);
        settings.show();
        QApplication::processEvents();
        settings.resize(PanelWindow::panelWidth, settings.sizeHint().height());
        QVERIFY(save(&settings, QStringLiteral("settings-full")));

        CreditsScreen credits(s.harness.screenContext());
        credits.resize(PanelWindow::panelWidth, credits.sizeHint().height());
        credits.show();
        QVERIFY(save(&credits, QStringLiteral("credits")));
    }
    // The appearance belongs to the whole application, so it is put back once the row has
    // finished.
    applyAppearance(*qApp, AppearanceMode::system);
}

QTEST_MAIN(TestScreenshots)
#include "tst_screenshots.moc"
