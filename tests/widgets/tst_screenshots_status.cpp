/*
 * Works through a table of named scenes once for each appearance row. For every entry
 * renderScene() builds a new harness, serves the entry's reply, opens a panel, waits for the load
 * to end, switches to the tab and saves two pictures, one of the window and one of the whole page.
 * The table holds functions instead of finished replies, because times in a reply must fit the
 * harness's clock, and that exists only once renderScene() has made it.
 */
#include "core/settings/settingsstore.h"
#include "core/state/appstate.h"
#include "support/appstateharness.h"
#include "support/userreply.h"
#include "ui/style/appearance.h"
#include "ui/widgets/fitscrollarea.h"
#include "ui/widgets/symbolbutton.h"
#include "ui/window/panelwindow.h"
#include "uisupport/screenshotfolder.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTest>

#include <functional>
#include <memory>

using namespace quillmere;

namespace {

const QString releasePath = QStringLiteral("releases/repos/quillmere/quillmere/releases/latest");

using ReplyFor = std::function<LoopbackReply(const QDateTime &now)>;

LoopbackReply reply(const UserReply &user) {
    return LoopbackReply::json(user.bytes());
}

} // namespace

// Renders the Status and Travel tabs in each of their states to PNG files, into
// $QUILLMERE_SCREENSHOT_DIR or a temporary folder, for review by eye.
class TestScreenshotsStatus : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void render_data();
    void render();

private:
    void renderScene(const QString &name, const ReplyFor &replyFor, AppTab tab, bool reduce);

    ScreenshotFolder m_folder;
};

void TestScreenshotsStatus::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_folder.open());
}

void TestScreenshotsStatus::render_data() {
    addAppearanceRows(true);
}

void TestScreenshotsStatus::renderScene(const QString &name, const ReplyFor &replyFor, AppTab tab,
                                        bool reduce) {
    AppStateHarness harness;
    // The reply is built from the same clock that the harness gives the state, so arrival and
    // release times lie the intended distance ahead. It is set before the panel opens and fetches.
    harness.server.setReply(QStringLiteral("user/"), replyFor(harness.clock.now()));
    // The answer names no release, so no update can show up in these pictures.
    harness.server.setReply(releasePath, LoopbackReply::json(R"({"message":"Not Found"})", 404));
    harness.makeState();
    harness.settings->setReduceTransparency(reduce);
    PanelWindow panel(harness.screenContext(), *harness.apiKeys,
                      [](const std::function<void()> &done) { done(); });
    panel.show();
    // An error also ends the wait, since the status-nodata scene is served an error reply and may
    // never get a valid update time. isLoading() must be false as well, so that no picture is
    // taken halfway through a fetch.
    QVERIFY(QTest::qWaitFor([&] {
        return (harness.state->lastUpdated().isValid() || harness.state->errorMsg()) &&
               !harness.state->isLoading();
    }));
    panel.setCurrentTab(tab);
    QApplication::processEvents();

    QVERIFY(m_folder.save(panel, name));
    // The whole scrolling page as well, for the parts below the fold.
    auto *scroll =
        panel.findChild<FitScrollArea *>(toString(tab).toLower() + QStringLiteral("ScrollArea"));
    // The object name is the tab's name in lower case plus "ScrollArea", so renaming either one
    // makes this check fail.
    QVERIFY(scroll);
    QWidget *page = scroll->widget();
    // grab() paints the page widget at its own full size, not just the part visible in the scroll
    // area. The file gets a suffix, so status-home also gives status-home-page.
    QVERIFY(page->grab().save(m_folder.pathFor(name + QStringLiteral("-page"))));
}

void TestScreenshotsStatus::render() {
    QFETCH(AppearanceMode, mode);
    QFETCH(bool, reduce);
    applyAppearance(*qApp, mode);

    // Shared by the status-home entry, which captures it by reference. That is sound because the
    // table is used only while render() is running.
    const auto everything = [](const QDateTime &now) {
        return UserReply::combined().events(8, now).messages(3).chain(42, 100, 150).attacks();
    };
    struct Scene {
        const char *name;
        AppTab tab;
        ReplyFor replyFor;
    };
    const QList<Scene> scenes{
        {"status-nodata", AppTab::status,
         [](const QDateTime &) {
             return LoopbackReply::fixture(QStringLiteral("error-2-incorrect-key.json"));
         }},
        {"status-home", AppTab::status,
         [&](const QDateTime &now) { return reply(everything(now)); }},
        {"status-flying", AppTab::status,
         [](const QDateTime &now) {
             return reply(UserReply::combined().flying(QStringLiteral("Japan"), now, 3725, 13500));
         }},
        {"status-abroad", AppTab::status,
         [](const QDateTime &) {
             return reply(UserReply::combined().abroad(QStringLiteral("Japan")));
         }},
        {"status-hospital", AppTab::status,
         [](const QDateTime &now) {
             // The end time is absolute, in seconds since the epoch: 7384 seconds from now is 2
             // hours, 3 minutes and 4 seconds.
             return reply(UserReply::combined().status(QStringLiteral("Hospital"),
                                                       now.toSecsSinceEpoch() + 7384));
         }},
        {"status-chain59", AppTab::status,
         [](const QDateTime &) { return reply(UserReply::combined().chain(12, 25, 59)); }},
        {"status-chain180", AppTab::status,
         [](const QDateTime &) { return reply(UserReply::combined().chain(12, 25, 180)); }},
        {"status-events8", AppTab::status,
         [](const QDateTime &now) { return reply(UserReply::combined().events(8, now, 3700)); }},
        {"travel-home", AppTab::travel,
         [](const QDateTime &) { return reply(UserReply::combined()); }},
        {"travel-abroad", AppTab::travel,
         [](const QDateTime &) {
             return reply(UserReply::combined().abroad(QStringLiteral("Cayman Islands")));
         }},
        {"travel-flying", AppTab::travel,
         [](const QDateTime &now) {
             return reply(
                 UserReply::combined().flying(QStringLiteral("Switzerland"), now, 2500, 10500));
         }},
    };
    for (const Scene &scene : scenes) {
        renderScene(QString::fromLatin1(scene.name), scene.replyFor, scene.tab, reduce);
        // A failed QVERIFY inside renderScene() returns only from that function, so the loop has
        // to check for itself and stop.
        if (QTest::currentTestFailed())
            return;
    }
}

QTEST_MAIN(TestScreenshotsStatus)
#include "tst_screenshots_status.moc"
