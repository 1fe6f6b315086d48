/*
 * Drives a real PanelWindow over a harness state and a loopback server, and checks what it shows,
 * which requests go out and how its window behaves. Except for placesItself and popupPosition, the
 * tests go through a Panel, which scripts the server, makes the state and then builds the window.
 * Showing the window starts the first poll, so a test sets special replies, clock or keyring
 * before that. It then clicks, presses keys or sends events by hand, and reads back child widgets
 * by object name, request counts and geometry.
 */
#include "core/settings/settingsstore.h"
#include "core/state/appstate.h"
#include "support/appstateharness.h"
#include "support/fakecredentialstore.h"
#include "support/userreply.h"
#include "ui/screens/feedbackpromptview.h"
#include "ui/screens/settingsscreen.h"
#include "ui/style/appearance.h"
#include "ui/widgets/clampedlabel.h"
#include "ui/widgets/overlaybackdrop.h"
#include "ui/widgets/pagestack.h"
#include "ui/widgets/symbolbutton.h"
#include "ui/widgets/themedlabel.h"
#include "ui/window/panelwindow.h"

#include <QApplication>
#include <QFontMetrics>
#include <QJsonObject>
#include <QLocale>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>

#include <ctime>
#include <memory>

using namespace quillmere;

// Lets the enum travel as a QTest data column through addColumn and QFETCH. The macro has to stand
// outside every namespace, hence the full name.
Q_DECLARE_METATYPE(quillmere::AppearanceMode)

namespace {

const QString releasePath = QStringLiteral("releases/repos/quillmere/quillmere/releases/latest");

// A panel over a state object that talks to a loopback game server. The permission request is
// held until the test answers it. With the harness's own keyring the key store has answered
// before the panel is made; a test that hands in another keyring decides when it answers.
struct Panel {
    // The keyring and the replies are in place before makeState(), and the window comes last
    // because it borrows the harness's screen context and key store. The window is made but not
    // shown, so no poll has begun when the constructor returns.
    explicit Panel(const QString &key = AppStateHarness::testKey(),
                   CredentialStore *keyring = nullptr)
        : harness(key) {
        harness.keyringOverride = keyring;
        harness.server.setReply(QStringLiteral("user/"),
                                LoopbackReply::fixture(QStringLiteral("user-combined-okay.json")));
        harness.server.setReply(releasePath,
                                LoopbackReply::json(R"({"message":"Not Found"})", 404));
        harness.makeState();
        // A keyring handed in may be holding its answer, and waiting for it here would only run
        // into the timeout, so the wait is left out for it.
        if (!keyring && !QTest::qWaitFor([this] { return harness.apiKeys->isReady(); }))
            qWarning("the key store did not answer");
        // The callback keeps `this`, so a Panel must stay where it was made. Each new request
        // replaces the callback stored before; a test that wants to answer an earlier one has to
        // do so before the panel appears again.
        window = std::make_unique<PanelWindow>(harness.screenContext(), *harness.apiKeys,
                                               [this](std::function<void()> done) {
                                                   ++permissionRequests;
                                                   pendingPermission = std::move(done);
                                               });
    }

    // A missing child gives null and a warning in the log. visible() reads that null as false, so
    // a check that something is not visible also holds for a child that does not exist; the
    // warning tells the two cases apart.
    template <typename T> T *find(const QString &name) const {
        T *child = window->findChild<T *>(name);
        if (!child)
            qWarning("no child named %s", qPrintable(name));
        return child;
    }
    SymbolButton *button(const QString &name) const { return find<SymbolButton>(name); }
    bool visible(const QString &name) const {
        const QWidget *child = find<QWidget>(name);
        // isVisibleTo() asks whether the child would be seen if the window were, so the answer is
        // meaningful before the window is shown and after it is hidden.
        return child && child->isVisibleTo(window.get());
    }
    int userRequests() const {
        return int(harness.server.requestsFor(QStringLiteral("user/")).size());
    }
    // Counted as they are asked for, so "none" needs no wait.
    int userRequestsAsked() const { return harness.session.sentTo(QStringLiteral("/user/")); }
    int releaseChecksAsked() const {
        return harness.session.sentTo(QStringLiteral("/releases/latest"));
    }
    // Waits for the key store only, not for a poll. When the store is ready already, the wait
    // returns without running the event loop, so a test can look at the state exactly as show()
    // left it.
    bool showAndSettle() {
        window->show();
        return QTest::qWaitFor([this] { return harness.apiKeys->isReady(); });
    }
    // Shown, and the first poll (if there is a key) has ended, so nothing covers the column.
    bool showAndLoad() {
        // Without a key no poll runs, and firstPollDone() would wait until it times out.
        return showAndSettle() && (!harness.state->hasApiKey() || firstPollDone());
    }
    // User requests stay unanswered (and do not time out), so the first poll never ends.
    void stallUserReplies() {
        // The long timeout outlasts the waits of the tests; otherwise the stalled request would
        // end as an error and the state would stop loading.
        harness.setRequestTimeout(std::chrono::minutes(1));
        harness.server.setReply(
            QStringLiteral("user/"),
            LoopbackReply::withBehaviour(LoopbackReply::Behaviour::NeverAnswer));
    }
    // Shown while the first poll is out, so the loading overlay covers the column.
    bool showUnderLoadingOverlay() {
        return showAndSettle() &&
               QTest::qWaitFor([this] { return visible(QStringLiteral("loadingOverlayWidget")); });
    }
    // Both conditions are needed: data can be in while a request is still out, as
    // loadingOverlayOnlyBeforeFirstData shows. After the first success lastUpdated() stays valid,
    // so a later call only waits for loading to stop.
    bool firstPollDone() {
        return QTest::qWaitFor([this] {
            return harness.state->lastUpdated().isValid() && !harness.state->isLoading();
        });
    }

    // Declared before the window and so destroyed after it: the window refers to the harness's
    // state and key store until its own end.
    AppStateHarness harness;
    int permissionRequests = 0;
    std::function<void()> pendingPermission;
    std::unique_ptr<PanelWindow> window;
};

// A reply with five events of `text` (and a digit), all half a minute old.
QByteArray fiveEvents(const QString &text, const QDateTime &now) {
    // With the text "x" this gives x0 to x4 under the keys ev0 to ev4. The digit takes room on the
    // line too, so a caller that fits a text to a width has to count one character more.
    QJsonObject events;
    for (int i = 0; i < 5; ++i) {
        events.insert(QStringLiteral("ev%1").arg(i),
                      QJsonObject{{QStringLiteral("timestamp"), now.toSecsSinceEpoch() - 30},
                                  {QStringLiteral("event"), text + QString::number(i)},
                                  {QStringLiteral("seen"), 0}});
    }
    return UserReply::combined().set(QStringLiteral("events"), events).bytes();
}

// Lays out what is pending, as the event loop would before painting.
void settle() {
    // Laying out one widget can resize another and post a new layout request, so one pass may not
    // be enough. The fixed count ends the loop even if the layout never comes to rest.
    for (int pass = 0; pass < 4; ++pass) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
}

// Gives "moneyTabButton" for AppTab::money, in the same way as the screens are named
// "moneyScreenWidget".
QString tabButtonName(AppTab tab) {
    return toString(tab).toLower() + QStringLiteral("TabButton");
}

} // namespace

class TestPanelWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QTest runs this before the tests, and then the slots in the order declared here, not in the
    // order of their definitions below. A slot ending in _data supplies the rows for the slot of
    // the same name.
    void initTestCase();

    void routesByKeyAndSettings_data();
    void routesByKeyAndSettings();
    void backReturnsToTheTabSelectedBefore();
    void savedKeyBringsTheTabsByThemselves();

    void tabClickOnlySelects();
    void tabButtonsShareTheWidthAndTakeClicksEverywhere();
    void selectedTabTint_data();
    void selectedTabTint();

    void updatedLabelFollowsLastUpdate();
    void failedFirstPollLeavesNoOverlayAndNoTime();
    void loadingOverlayOnlyBeforeFirstData();
    void loadingOverlayLetsGoOfItsPictureWhenHidden();
    void nothingReadsThroughTheLoadingOverlay_data();
    void nothingReadsThroughTheLoadingOverlay();
    void feedbackOverlayCoversWithoutDisabling();
    void overlayBackdrops_data();
    void overlayBackdrops();

    void everyAppearanceStartsPollingThenChecksRelease();
    void permissionAnsweredAfterWindowIsGone();
    void hidingCancelsThePendingReleaseCheck();
    void noFirstRunScreenWhileTheKeyringIsRead_data();
    void noFirstRunScreenWhileTheKeyringIsRead();

    void escapeAndFocusLossHide();
    void hiddenPanelGivesBackItsWindow();
    void focusLossRightBeforeToggleDoesNotReopen();
    void quickTogglesOpenAgain();
    void ordinaryWindowStaysOnFocusLoss();
    void trayClickRaisesAnOrdinaryWindowBehindOthers();
    void closingTheOrdinaryWindowQuits();
    void placesItself_data();
    void placesItself();
    void popupPosition_data();
    void popupPosition();
    void heightFollowsContentUpToScreen();
    void windowSystemResizesAreFollowedWithoutATugOfWar_data();
    void windowSystemResizesAreFollowedWithoutATugOfWar();
    void heightFollowsContentThatArrivesWhileOpen_data();
    void heightFollowsContentThatArrivesWhileOpen();
    void quitAsksToQuit();
};

void TestPanelWindow::initTestCase() {
    // Test mode moves the standard paths away from the user's own files. The C library may keep
    // the zone it read before, so tzset() has to follow the change of TZ. Zone and locale together
    // give the fixed "12:00 PM" that updatedLabelFollowsLastUpdate expects.
    QStandardPaths::setTestModeEnabled(true);
    qputenv("TZ", "UTC");
    tzset();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestPanelWindow::routesByKeyAndSettings_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("openSettings");
    QTest::addColumn<bool>("settingsScreen");
    QTest::addColumn<bool>("settingsButton");
    QTest::addColumn<QString>("settingsButtonText");

    // This row cannot open the settings by a click, since the button is hidden. The text column is
    // still checked there: a hidden button keeps its "Settings" text and does not say "Back" just
    // because the settings are showing.
    QTest::newRow("no key: settings and Quit alone")
        << QString() << false << true << false << QStringLiteral("Settings");
    QTest::newRow("key: tabs") << AppStateHarness::testKey() << false << false << true
                               << QStringLiteral("Settings");
    QTest::newRow("key, settings open: Back")
        << AppStateHarness::testKey() << true << true << true << QStringLiteral("Back");
}

void TestPanelWindow::routesByKeyAndSettings() {
    QFETCH(QString, key);
    QFETCH(bool, openSettings);
    QFETCH(bool, settingsScreen);
    QFETCH(bool, settingsButton);
    QFETCH(QString, settingsButtonText);

    Panel p(key);
    QVERIFY(p.showAndLoad());
    if (openSettings)
        QTest::mouseClick(p.button(QStringLiteral("settingsButton")), Qt::LeftButton);

    QCOMPARE(p.window->isShowingSettingsScreen(), settingsScreen);
    // The settings take the place of both header and tab bar, so these three always change
    // together; only Quit stays on every route.
    QCOMPARE(p.visible(QStringLiteral("settingsScreenWidget")), settingsScreen);
    QCOMPARE(p.visible(QStringLiteral("tabBarWidget")), !settingsScreen);
    QCOMPARE(p.visible(QStringLiteral("headerWidget")), !settingsScreen);
    QCOMPARE(p.visible(QStringLiteral("settingsButton")), settingsButton);
    QCOMPARE(p.button(QStringLiteral("settingsButton"))->text(), settingsButtonText);
    QVERIFY(p.visible(QStringLiteral("quitButton")));
}

void TestPanelWindow::backReturnsToTheTabSelectedBefore() {
    Panel p;
    QVERIFY(p.showAndLoad());
    QTest::mouseClick(p.button(tabButtonName(AppTab::faction)), Qt::LeftButton);
    QTest::mouseClick(p.button(QStringLiteral("settingsButton")), Qt::LeftButton);
    QVERIFY(p.window->isShowingSettingsScreen());
    // The settings are not a tab: the selection stays on faction beneath them, and Back only has
    // to uncover it. Comparing through toString() makes a failure print tab names instead of bare
    // enum values.
    QCOMPARE(toString(p.window->currentTab()), toString(AppTab::faction));

    QTest::mouseClick(p.button(QStringLiteral("settingsButton")), Qt::LeftButton);
    QVERIFY(!p.window->isShowingSettingsScreen());
    QCOMPARE(p.button(QStringLiteral("settingsButton"))->text(), QStringLiteral("Settings"));
    auto *screens = p.find<PageStack>(QStringLiteral("tabScreenStackedWidget"));
    QCOMPARE(screens->currentWidget()->objectName(), QStringLiteral("factionScreenWidget"));
}

void TestPanelWindow::savedKeyBringsTheTabsByThemselves() {
    Panel p{QString()};
    QVERIFY(p.showAndSettle());
    QVERIFY(p.window->isShowingSettingsScreen());
    QVERIFY(!p.visible(QStringLiteral("settingsButton")));

    // Nothing runs the event loop between this call and the checks, so the panel has to change its
    // route while connectWithKey() is still running. The user does not press Back or choose a tab.
    p.harness.state->connectWithKey(QStringLiteral("TESTKEY0123456789"));
    QVERIFY(!p.window->isShowingSettingsScreen());
    QCOMPARE(toString(p.window->currentTab()), toString(AppTab::status));
    QVERIFY(p.visible(QStringLiteral("statusScreenWidget")));
    QVERIFY(p.visible(QStringLiteral("settingsButton")));
}

void TestPanelWindow::tabClickOnlySelects() {
    Panel p;
    QVERIFY(p.showAndLoad());
    // Taken after the first poll has ended, so a higher count later could only come from the
    // click.
    const int before = p.userRequestsAsked();

    QTest::mouseClick(p.button(tabButtonName(AppTab::watchlist)), Qt::LeftButton);
    QCOMPARE(toString(p.window->currentTab()), toString(AppTab::watchlist));
    QVERIFY(p.visible(QStringLiteral("watchlistScreenWidget")));
    QVERIFY(!p.visible(QStringLiteral("statusScreenWidget")));
    QCOMPARE(p.userRequestsAsked(), before);
}

void TestPanelWindow::tabButtonsShareTheWidthAndTakeClicksEverywhere() {
    Panel p;
    QVERIFY(p.showAndLoad());
    // Equal shares may differ by one pixel when the width does not divide evenly: 100 px over
    // three buttons is 33, 33 and 34. The lower bound rules out buttons that are equal only
    // because they have collapsed.
    const int width = p.button(tabButtonName(AppTab::status))->width();
    QVERIFY(width > 30);
    for (AppTab tab : allAppTabs)
        QVERIFY(qAbs(p.button(tabButtonName(tab))->width() - width) <= 1);

    // A corner far from the icon and the title still selects.
    SymbolButton *money = p.button(tabButtonName(AppTab::money));
    // One pixel in from the left edge and one up from the bottom row, so the whole rectangle of
    // the button has to take the click, not just its picture and text.
    QTest::mouseClick(money, Qt::LeftButton, {}, QPoint(1, money->height() - 2));
    QCOMPARE(toString(p.window->currentTab()), toString(AppTab::money));
}

void TestPanelWindow::selectedTabTint_data() {
    QTest::addColumn<bool>("reduceTransparency");
    QTest::addColumn<double>("opacity");
    QTest::newRow("normal") << false << 0.2;
    QTest::newRow("reduce transparency") << true << 0.3;
}

void TestPanelWindow::selectedTabTint() {
    QFETCH(bool, reduceTransparency);
    QFETCH(double, opacity);
    Panel p;
    // The window is not shown in this test; the colours are read from the buttons as properties,
    // so nothing has to be painted.
    p.harness.settings->setReduceTransparency(reduceTransparency);
    QTest::mouseClick(p.button(tabButtonName(AppTab::travel)), Qt::LeftButton);

    const QColor accent = namedColor(NamedColor::accent, p.window->palette());
    for (AppTab tab : allAppTabs) {
        SymbolButton *button = p.button(tabButtonName(tab));
        if (tab == AppTab::travel) {
            // rgb() leaves the opacity out, so the hue is compared here and the opacity on the
            // next line, with a small tolerance because QColor stores it as a rounded integer.
            QCOMPARE(button->fillColor().rgb(), accent.rgb());
            QVERIFY(qAbs(button->fillColor().alphaF() - opacity) < 0.01);
            QVERIFY(button->textColorRole() == NamedColor::accent);
        } else {
            QCOMPARE(button->fillColor().alpha(), 0);
            QVERIFY(button->textColorRole() == NamedColor::secondary);
        }
    }

    // The setting is followed live.
    p.harness.settings->setReduceTransparency(!reduceTransparency);
    // The two opacities change places: a row that began at 0.2 must now read 0.3, and the other
    // way round. No new click comes in between, so the button has to be repainted by the change of
    // the setting itself.
    const double other = reduceTransparency ? 0.2 : 0.3;
    QVERIFY(qAbs(p.button(tabButtonName(AppTab::travel))->fillColor().alphaF() - other) < 0.01);
}

void TestPanelWindow::updatedLabelFollowsLastUpdate() {
    Panel p;
    QVERIFY(!p.visible(QStringLiteral("updatedLabel")));
    QVERIFY(p.showAndSettle());
    QVERIFY(p.firstPollDone());
    // The fake clock stands at 12:00 UTC and the test runs in UTC with a US locale.
    QVERIFY(p.visible(QStringLiteral("updatedLabel")));
    QCOMPARE(p.find<ThemedLabel>(QStringLiteral("updatedLabel"))->text(),
             QStringLiteral("Updated: 12:00 PM"));
    QVERIFY(p.find<ThemedLabel>(QStringLiteral("updatedLabel"))->colorRole() ==
            NamedColor::secondary);
}

void TestPanelWindow::failedFirstPollLeavesNoOverlayAndNoTime() {
    Panel p;
    // Replaces the good reply from the Panel constructor, and must do so before the window is
    // shown, because showing sends the first request.
    p.harness.server.setReply(QStringLiteral("user/"), LoopbackReply::json("{}", 500));
    QVERIFY(p.showAndSettle());
    // firstPollDone() would not end here, since a failed poll leaves no update time. The error
    // text shows that the reply has arrived, and the next wait that the state has finished with
    // it.
    QTRY_COMPARE(p.harness.state->errorText(), QStringLiteral("HTTP Error: 500"));
    QTRY_VERIFY(!p.harness.state->isLoading());
    QVERIFY(!p.visible(QStringLiteral("loadingOverlayWidget")));
    QVERIFY(!p.visible(QStringLiteral("updatedLabel")));
    QVERIFY(p.find<QWidget>(QStringLiteral("mainColumnWidget"))->isEnabled());
}

void TestPanelWindow::loadingOverlayOnlyBeforeFirstData() {
    Panel p;
    p.stallUserReplies();
    auto *column = p.find<QWidget>(QStringLiteral("mainColumnWidget"));
    QVERIFY(!p.visible(QStringLiteral("loadingOverlayWidget")));

    QVERIFY(p.showAndSettle());
    QTRY_VERIFY(p.harness.state->isLoading());
    QVERIFY(p.visible(QStringLiteral("loadingOverlayWidget")));
    // The overlay goes together with disabling the column: disabling is what stops the click
    // below, which is sent straight to the button and would get past a widget merely lying on top.
    QVERIFY(!column->isEnabled());
    // The column takes no clicks while covered.
    QTest::mouseClick(p.button(tabButtonName(AppTab::money)), Qt::LeftButton);
    QCOMPARE(toString(p.window->currentTab()), toString(AppTab::status));

    // Once data is in, a later poll in flight covers nothing.
    p.harness.server.setReply(QStringLiteral("user/"),
                              LoopbackReply::fixture(QStringLiteral("user-combined-okay.json")));
    p.harness.state->refreshNow();
    QVERIFY(QTest::qWaitFor([&] { return p.harness.state->lastUpdated().isValid(); }));
    QVERIFY(p.harness.state->isLoading());
    QVERIFY(!p.visible(QStringLiteral("loadingOverlayWidget")));
    QVERIFY(column->isEnabled());
}

// The blurred picture under the loading overlay is as large as the window; once the first data
// is in, the panel carries it no longer. A later covering takes a picture of its own.
void TestPanelWindow::loadingOverlayLetsGoOfItsPictureWhenHidden() {
    Panel p;
    p.stallUserReplies();
    QVERIFY(p.showUnderLoadingOverlay());
    auto *overlay = p.find<OverlayBackdrop>(QStringLiteral("loadingOverlayWidget"));
    // grab() paints the window at once, so the overlay has been drawn before it is asked for its
    // picture, whatever the platform has painted so far.
    p.window->grab();
    QVERIFY(overlay->holdsSnapshot());

    p.harness.server.setReply(QStringLiteral("user/"),
                              LoopbackReply::fixture(QStringLiteral("user-combined-okay.json")));
    p.harness.state->refreshNow();
    QVERIFY(QTest::qWaitFor([&] { return p.harness.state->lastUpdated().isValid(); }));
    QVERIFY(!p.visible(QStringLiteral("loadingOverlayWidget")));
    QVERIFY(!overlay->holdsSnapshot());

    // Shown directly, past the state, which has its data by now and would not raise the overlay
    // again. The picture let go above must be taken anew.
    overlay->show();
    p.window->grab();
    QVERIFY(overlay->holdsSnapshot());
}

void TestPanelWindow::nothingReadsThroughTheLoadingOverlay_data() {
    QTest::addColumn<AppearanceMode>("mode");
    QTest::newRow("light") << AppearanceMode::light;
    QTest::newRow("dark") << AppearanceMode::dark;
}

// Around its own spinner and text the overlay is one even colour: the texts of the screen
// beneath ("Torn Status", the quick links) and its scroll bar do not show through.
void TestPanelWindow::nothingReadsThroughTheLoadingOverlay() {
    QFETCH(AppearanceMode, mode);
    applyAppearance(*qApp, mode);
    Panel p;
    p.stallUserReplies();
    QVERIFY(p.showUnderLoadingOverlay());
    auto *overlay = p.find<OverlayBackdrop>(QStringLiteral("loadingOverlayWidget"));
    QTest::qWait(20);
    const QImage image = p.window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The appearance belongs to the whole application, so it is put back as soon as the picture is
    // taken, before the final check can leave the function.
    applyAppearance(*qApp, AppearanceMode::system);
    // The overlay's own content, with room for its antialiased edges.
    QRect own;
    // Joins the children, nested ones included, into one bounding rectangle in window coordinates.
    // Space between them is left out of the comparison as well, and so is a margin of 6 px on each
    // side.
    for (const QWidget *child : overlay->findChildren<QWidget *>())
        own |= QRect(child->mapTo(p.window.get(), QPoint(0, 0)), child->size());
    own.adjust(-6, -6, 6, 6);
    const QRect covered(overlay->mapTo(p.window.get(), QPoint(0, 0)), overlay->size());
    // The rectangles are in logical pixels and the image in device pixels: at a ratio of 2, the
    // point x = 10 is read at column 20.
    const qreal dpr = image.devicePixelRatio();
    // The two start at opposite ends so that the first pixel sets both.
    int lightest = 0;
    int darkest = 255;
    // The outermost pixels are left out. QRect::bottom() is the last row inside, so a cover with
    // top 0 and height 100 has bottom 99, and rows 1 to 97 are read.
    for (int y = covered.top() + 1; y < covered.bottom() - 1; ++y) {
        for (int x = covered.left() + 1; x < covered.right() - 1; ++x) {
            if (own.contains(x, y))
                continue;
            const int grey = qGray(image.pixel(int(x * dpr), int(y * dpr)));
            lightest = std::max(lightest, grey);
            darkest = std::min(darkest, grey);
        }
    }
    // A spread of 12 grey levels leaves room for slight shading: 120 to 130 passes, 120 to 133
    // fails. Legible text beneath would stand out by far more.
    QVERIFY2(lightest - darkest <= 12, qPrintable(QString::number(lightest - darkest)));
}

void TestPanelWindow::feedbackOverlayCoversWithoutDisabling() {
    Panel p;
    QVERIFY(!p.visible(QStringLiteral("feedbackOverlayWidget")));
    // The first launch was more than an hour ago: the next good poll raises the question.
    p.harness.clock.advance(3601);
    QVERIFY(p.showAndSettle());
    QVERIFY(p.firstPollDone());
    QTRY_VERIFY(p.harness.state->showFeedbackPrompt());

    QVERIFY(p.visible(QStringLiteral("feedbackOverlayWidget")));
    QVERIFY(p.find<QWidget>(QStringLiteral("mainColumnWidget"))->isEnabled());
    // The window grows to hold the whole card, even over a short tab.
    auto *card = p.find<FeedbackPromptView>(QStringLiteral("feedbackPromptWidget"));
    QTRY_VERIFY(card->height() >= card->sizeHint().height());
    QCOMPARE(card->width(), 260);
    // The card sits above everything, the loading layer included.
    QWidget *atCentre = p.window->childAt(p.window->rect().center());
    auto *overlay = p.find<OverlayBackdrop>(QStringLiteral("feedbackOverlayWidget"));
    QVERIFY(atCentre == overlay || overlay->isAncestorOf(atCentre));
    // Children are stacked in list order, the last on top. childAt() cannot show this by itself,
    // because the loading overlay is hidden by now and hidden widgets are passed over.
    const QObjectList &layers = p.window->children();
    QVERIFY(layers.indexOf(overlay) >
            layers.indexOf(p.find<QObject>(QStringLiteral("loadingOverlayWidget"))));

    QTest::mouseClick(p.button(QStringLiteral("dismissFeedbackButton")), Qt::LeftButton);
    QVERIFY(!p.harness.state->showFeedbackPrompt());
    QVERIFY(!p.visible(QStringLiteral("feedbackOverlayWidget")));
}

void TestPanelWindow::overlayBackdrops_data() {
    QTest::addColumn<QString>("overlay");
    QTest::addColumn<bool>("reduceTransparency");
    QTest::addColumn<int>("alpha");
    QTest::addColumn<bool>("black");
    // The alpha is out of 255: 102 is 0.4 and 77 is about 0.3. As 0.3 × 255 is 76.5, it may round
    // either way, which the tolerance of 1 in the test allows for. With reduced transparency both
    // overlays are opaque and take the window's background colour instead of black.
    QTest::newRow("loading") << QStringLiteral("loadingOverlayWidget") << false << 102 << true;
    QTest::newRow("loading, reduced")
        << QStringLiteral("loadingOverlayWidget") << true << 255 << false;
    QTest::newRow("feedback") << QStringLiteral("feedbackOverlayWidget") << false << 77 << true;
    QTest::newRow("feedback, reduced")
        << QStringLiteral("feedbackOverlayWidget") << true << 255 << false;
}

void TestPanelWindow::overlayBackdrops() {
    QFETCH(QString, overlay);
    QFETCH(bool, reduceTransparency);
    QFETCH(int, alpha);
    QFETCH(bool, black);
    Panel p;
    p.harness.settings->setReduceTransparency(reduceTransparency);
    const QColor color = p.find<OverlayBackdrop>(overlay)->backdropColor();
    QVERIFY(qAbs(color.alpha() - alpha) <= 1);
    if (black)
        QCOMPARE(color.rgb(), qRgb(0, 0, 0));
    else
        QCOMPARE(color.rgb(), namedColor(NamedColor::windowBackground, p.window->palette()).rgb());
}

void TestPanelWindow::everyAppearanceStartsPollingThenChecksRelease() {
    Panel p;
    QTRY_VERIFY(p.harness.apiKeys->isReady());
    // A ready key alone starts nothing; polling waits for the panel to be shown.
    QCOMPARE(p.userRequestsAsked(), 0);
    QVERIFY(!p.harness.state->isPolling());

    QVERIFY(p.showAndSettle());
    QVERIFY(p.harness.state->isPolling());
    QCOMPARE(p.userRequestsAsked(), 1);
    QCOMPARE(p.permissionRequests, 1);
    // The release check hangs on the permission answer, which the Panel is still holding. The poll
    // does not wait for it and has gone out already.
    QCOMPARE(p.releaseChecksAsked(), 0);

    p.pendingPermission();
    QTRY_COMPARE(p.releaseChecksAsked(), 1);
    QTRY_COMPARE(p.harness.server.requestsFor(releasePath).size(), 1);

    // Each time the content appears again: a fresh poll, then permission; the release answer
    // of the last six hours is reused.
    QVERIFY(p.firstPollDone());
    // The earlier poll has to be over and the minimum spacing past, so that neither keeps the next
    // appearance from sending its own request.
    p.harness.clock.advance(RefreshCycle::minimumRequestSpacing.count());
    p.window->hide();
    p.window->show();
    QCOMPARE(p.userRequestsAsked(), 2);
    QCOMPARE(p.permissionRequests, 2);
    p.pendingPermission();
    // Delivers what the answer may have queued. Without this, an unchanged count could just mean
    // that the check had not run yet.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(p.releaseChecksAsked(), 1);

    QVERIFY(p.firstPollDone());
    // This comes on top of the spacing added before, so the stored release answer has passed its
    // six hours and the next check must go out.
    p.harness.clock.advance(6 * 3600);
    p.window->hide();
    p.window->show();
    QCOMPARE(p.userRequestsAsked(), 3);
    QCOMPARE(p.permissionRequests, 3);
    p.pendingPermission();
    QTRY_COMPARE(p.releaseChecksAsked(), 2);
}

void TestPanelWindow::permissionAnsweredAfterWindowIsGone() {
    Panel p;
    QVERIFY(p.showAndSettle());
    QCOMPARE(p.permissionRequests, 1);
    // The callback lives in the Panel and outlasts the window. Answering it now must neither touch
    // the destroyed window nor send the release check, even once queued events have been
    // delivered.
    p.window.reset();
    p.pendingPermission();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(p.releaseChecksAsked(), 0);
}

void TestPanelWindow::hidingCancelsThePendingReleaseCheck() {
    Panel p;
    QVERIFY(p.showAndSettle());
    QCOMPARE(p.permissionRequests, 1);
    p.window->hide();
    // The answer belongs to an appearance that has ended. The window still exists here, unlike in
    // permissionAnsweredAfterWindowIsGone, so it has to tell by itself that the answer came too
    // late.
    p.pendingPermission();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(p.releaseChecksAsked(), 0);
    QVERIFY(!p.harness.state->updateAvailable().has_value());
}

void TestPanelWindow::noFirstRunScreenWhileTheKeyringIsRead_data() {
    QTest::addColumn<bool>("stored");
    QTest::newRow("key stored") << true;
    QTest::newRow("no key") << false;
}

void TestPanelWindow::noFirstRunScreenWhileTheKeyringIsRead() {
    QFETCH(bool, stored);
    FakeCredentialStore keyring;
    // Held reads stay open until releaseHeld(), which gives the test a stretch in which it is
    // unknown whether a key exists. The keyring is declared before the Panel so that it outlives
    // the key store that uses it.
    keyring.setReadMode(FakeCredentialStore::Mode::Hold);
    if (stored)
        keyring.entries.insert(QStringLiteral("apiKey"), AppStateHarness::testKey());
    Panel p(QString(), &keyring);
    p.window->show();
    QVERIFY(!p.harness.apiKeys->isReady());
    // Until the store answers: the tabs under the loading overlay, never the first-run screen.
    QVERIFY(!p.window->isShowingSettingsScreen());
    QVERIFY(p.visible(QStringLiteral("tabBarWidget")));
    // The overlay stands although no request has gone out: not knowing the key counts as loading
    // too.
    QVERIFY(p.visible(QStringLiteral("loadingOverlayWidget")));
    QCOMPARE(p.userRequestsAsked(), 0);

    keyring.releaseHeld();
    QTRY_VERIFY(p.harness.apiKeys->isReady());
    // Checked as soon as the store is ready, so the route and the first request must follow from
    // its answer directly. With a key the overlay stays until the poll ends; without one there is
    // nothing to wait for and it goes at once.
    QCOMPARE(p.window->isShowingSettingsScreen(), !stored);
    QCOMPARE(p.userRequestsAsked(), stored ? 1 : 0);
    if (stored) {
        QVERIFY(p.firstPollDone());
        QVERIFY(!p.visible(QStringLiteral("loadingOverlayWidget")));
    } else {
        QVERIFY(!p.visible(QStringLiteral("loadingOverlayWidget")));
        QVERIFY(!p.visible(QStringLiteral("settingsButton")));
    }
}

void TestPanelWindow::escapeAndFocusLossHide() {
    Panel p;
    QVERIFY(p.window->isPopup());
    p.window->showNear(QPoint(400, 0));
    QVERIFY(QTest::qWaitForWindowActive(p.window.get()));
    QTest::keyClick(p.window.get(), Qt::Key_Escape);
    QVERIFY(!p.window->isVisible());

    p.window->showNear(QPoint(400, 0));
    QVERIFY(p.window->isVisible());
    // The event is sent by hand, so the test does not depend on another window really taking the
    // focus. sendEvent() returns after delivery, which is why the panel must be hidden on the very
    // next line.
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(p.window.get(), &deactivate);
    QVERIFY(!p.window->isVisible());
}

void TestPanelWindow::hiddenPanelGivesBackItsWindow() {
    Panel p;
    p.window->setCurrentTab(AppTab::money);
    p.window->showNear(QPoint(400, 0));
    QVERIFY(QTest::qWaitForWindowExposed(p.window.get()));
    QVERIFY(p.window->backingStore());

    // Hidden and shown again before the release runs: the visible window is kept.
    p.window->hide();
    // No event runs between hide() and show(), so the release that hide() put off is still
    // pending. processEvents() then gives it its chance, and the same window handle afterwards
    // shows that it was dropped.
    p.window->show();
    QWindow *const shown = p.window->windowHandle();
    QCoreApplication::processEvents();
    QCOMPARE(p.window->windowHandle(), shown);
    QVERIFY(p.window->backingStore());

    p.window->hide();
    // The release comes later than hide(), so it is waited for. The native window and its pixel
    // buffer go; the widget and its selected tab remain.
    QTRY_VERIFY(!p.window->windowHandle());
    QVERIFY(!p.window->backingStore());

    // Back with a new window, on the same tab, drawn in full.
    p.window->showNear(QPoint(400, 0));
    QVERIFY(QTest::qWaitForWindowExposed(p.window.get()));
    QVERIFY(p.window->isVisible());
    QVERIFY(p.window->currentTab() == AppTab::money);
    QVERIFY(p.visible(QStringLiteral("moneyScreenWidget")));
    const QImage drawn = p.window->grab().toImage();
    // The picture is in device pixels: a panel of 320 × 500 at a ratio of 2 has to give 640 ×
    // 1000.
    QCOMPARE(drawn.size(), p.window->size() * drawn.devicePixelRatio());
}

void TestPanelWindow::focusLossRightBeforeToggleDoesNotReopen() {
    Panel p;
    p.window->toggleNear(QPoint(400, 0));
    QVERIFY(p.window->isVisible());
    // Clicking the tray icon first takes the focus away, then toggles.
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(p.window.get(), &deactivate);
    // The panel is already hidden at this point. Judged by visibility alone, the toggle would open
    // it again and a click on the tray icon could never close it, so a focus loss just before
    // counts as part of the same click.
    p.window->toggleNear(QPoint(400, 0));
    QVERIFY(!p.window->isVisible());

    // A toggle while shown hides.
    p.window->show();
    p.window->toggleNear(QPoint(400, 0));
    QVERIFY(!p.window->isVisible());
}

// Hiding an active panel deactivates it on the way; that must not count as the focus loss that
// keeps the next click from reopening it.
void TestPanelWindow::quickTogglesOpenAgain() {
    Panel p;
    for (int round = 0; round < 3; ++round) {
        p.window->toggleNear(QPoint(400, 0));
        QVERIFY(p.window->isVisible());
        // The panel has to be really active, or hiding it would cause no deactivation and the
        // round would prove nothing.
        QVERIFY(QTest::qWaitForWindowActive(p.window.get()));
        p.window->toggleNear(QPoint(400, 0));
        QVERIFY(!p.window->isVisible());
        // Lets a deactivation that arrives late be delivered before the next round's toggle, which
        // must open the panel all the same.
        QCoreApplication::processEvents();
    }
}

void TestPanelWindow::ordinaryWindowStaysOnFocusLoss() {
    Panel p;
    p.window->setPopup(false);
    QVERIFY(!p.window->isPopup());
    // A frameless ordinary window would have no title bar to move or close it by.
    QVERIFY(!(p.window->windowFlags() & Qt::FramelessWindowHint));
    p.window->showNear(QPoint(400, 0));
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(p.window.get(), &deactivate);
    QVERIFY(p.window->isVisible());
    // Escape only minimises it: it may be all there is of the app.
    QVERIFY(QTest::qWaitForWindowActive(p.window.get()));
    QTest::keyClick(p.window.get(), Qt::Key_Escape);
    QTRY_VERIFY(p.window->isMinimized());
}

void TestPanelWindow::trayClickRaisesAnOrdinaryWindowBehindOthers() {
    Panel p;
    p.window->setPopup(false);
    p.window->showNear(QPoint(400, 0));
    QVERIFY(QTest::qWaitForWindowActive(p.window.get()));
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    // The window is visible but not active, and toggling goes by the latter: behind another window
    // it is raised, in front it is hidden. A second real window takes the focus here, since the
    // later wait needs the activation to come back.
    p.window->toggleNear(QPoint(400, 0));
    QVERIFY(p.window->isVisible());
    QVERIFY(QTest::qWaitForWindowActive(p.window.get()));
    // In front, the same click puts it away.
    p.window->toggleNear(QPoint(400, 0));
    QVERIFY(!p.window->isVisible());
}

void TestPanelWindow::placesItself_data() {
    QTest::addColumn<QString>("platform");
    QTest::addColumn<bool>("places");
    QTest::newRow("xcb") << QStringLiteral("xcb") << true;
    QTest::newRow("offscreen") << QStringLiteral("offscreen") << true;
    // On Wayland a client cannot choose the position of its ordinary windows. The platform name is
    // passed in, so both answers can be checked whatever platform the test runs on; the row
    // "wayland-egl" shows that a longer variant of the name counts as well.
    QTest::newRow("wayland") << QStringLiteral("wayland") << false;
    QTest::newRow("wayland-egl") << QStringLiteral("wayland-egl") << false;
}

void TestPanelWindow::placesItself() {
    QFETCH(QString, platform);
    QFETCH(bool, places);
    QCOMPARE(PanelWindow::placesItself(platform), places);
}

void TestPanelWindow::popupPosition_data() {
    QTest::addColumn<QPoint>("anchor");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QPoint>("expected");

    const QRect screen(0, 28, 1920, 1052); // a top panel of 28 px
    // Centred on the icon: 1000 − 320 / 2 = 840. The anchor at 14 lies inside the top panel, so
    // the position is pushed down to where the available area begins, at 28.
    QTest::newRow("under a top tray icon")
        << QPoint(1000, 14) << QSize(320, 500) << screen << QPoint(840, 28);
    // Centring would give 1910 − 160 = 1750 and end at 2070, beyond 1920, so the panel is moved
    // left to 1920 − 320 = 1600. In the next row 5 − 160 is negative and becomes 0.
    QTest::newRow("right edge") << QPoint(1910, 14) << QSize(320, 500) << screen
                                << QPoint(1600, 28);
    QTest::newRow("left edge") << QPoint(5, 14) << QSize(320, 500) << screen << QPoint(0, 28);
    QTest::newRow("above a bottom tray icon") << QPoint(1000, 1070) << QSize(320, 500)
                                              << QRect(0, 0, 1920, 1040) << QPoint(840, 1040 - 500);
    // When the panel does not fit, its top edge is kept on the screen and the lower end runs over,
    // so y stays at 28 instead of turning negative.
    QTest::newRow("taller than the screen")
        << QPoint(1000, 14) << QSize(320, 2000) << screen << QPoint(840, 28);
    // The area starts at x = 1920, so limits counted from 0 would be wrong here: 2500 − 160 = 2340
    // fits as it is. The anchor at y = 10 is already inside the area, and the panel starts 4 px
    // below it, at 14.
    QTest::newRow("second screen")
        << QPoint(2500, 10) << QSize(320, 400) << QRect(1920, 0, 1280, 1024) << QPoint(2340, 14);
}

void TestPanelWindow::popupPosition() {
    QFETCH(QPoint, anchor);
    QFETCH(QSize, size);
    QFETCH(QRect, available);
    QFETCH(QPoint, expected);
    QCOMPARE(PanelWindow::popupPosition(anchor, size, available), expected);
}

void TestPanelWindow::heightFollowsContentUpToScreen() {
    Panel p;
    QVERIFY(p.showAndLoad());
    QTRY_VERIFY(!p.window->isShowingSettingsScreen());
    const int available = p.window->screen()->availableGeometry().height();
    QCOMPARE(p.window->width(), PanelWindow::panelWidth);
    QTRY_COMPARE(p.window->height(), p.window->sizeHint().height());
    const int tabsHeight = p.window->height();
    // There must be room left to grow, or the settings below could not come out taller than the
    // tabs.
    QVERIFY(tabsHeight < available);

    // The settings are taller than the tab placeholder, and capped by the screen.
    QTest::mouseClick(p.button(QStringLiteral("settingsButton")), Qt::LeftButton);
    QTRY_VERIFY(p.window->height() > tabsHeight);
    QVERIFY(p.window->height() <= available);
    QCOMPARE(p.window->width(), PanelWindow::panelWidth);

    QTest::mouseClick(p.button(QStringLiteral("settingsButton")), Qt::LeftButton);
    QTRY_COMPARE(p.window->height(), tabsHeight);
}

void TestPanelWindow::windowSystemResizesAreFollowedWithoutATugOfWar_data() {
    QTest::addColumn<bool>("echo");
    // A compositor keeps the window within a work area it does not tell (Wayland), and may send
    // back a size the window had asked for before, late.
    QTest::newRow("kept within the work area") << false;
    QTest::newRow("late echo of an earlier size") << true;
}

void TestPanelWindow::windowSystemResizesAreFollowedWithoutATugOfWar() {
    QFETCH(bool, echo);
    Panel p;
    QVERIFY(p.showAndLoad());
    settle();
    const int tabsHeight = p.window->height();
    const int available = p.window->screen()->availableGeometry().height();
    QTest::mouseClick(p.button(QStringLiteral("settingsButton")), Qt::LeftButton);
    settle();
    // The settings want more than the screen has, so the window fills the available height
    // exactly. That makes any smaller size given below a real restriction.
    QCOMPARE(p.window->height(), available);

    // The echo repeats a height the window had asked for earlier, while 65 px less than the
    // available height is one it never asked for. That difference is what the panel can go by.
    const int given = echo ? tabsHeight : available - 65;
    const QSize before = p.window->size();
    // resize() sets the geometry, but its own event counts as coming from the program. The second
    // event, marked spontaneous, is what presents the size as the window system's decision.
    p.window->resize(PanelWindow::panelWidth, given);
    QResizeEvent fromTheWindowSystem(QSize(PanelWindow::panelWidth, given), before);
    QSpontaneKeyEvent::setSpontaneous(&fromTheWindowSystem);
    // As QTest delivers its own spontaneous events: sendEvent would clear the flag.
    QCoreApplication::instance()->notify(p.window.get(), &fromTheWindowSystem);
    settle();
    // With 800 px available, a limit of 735 is accepted and kept, while an echo of the tabs'
    // height is overruled and the window returns to 800.
    QCOMPARE(p.window->height(), echo ? available : given);

    // The content changes twice; a limit still holds, an echo left nothing behind.
    QTest::mouseClick(p.button(QStringLiteral("settingsButton")), Qt::LeftButton);
    settle();
    // The tabs fit under the limit and get their own height. Opening the settings again then shows
    // whether the limit was remembered: 735 in the example above, and the full 800 after an echo.
    QCOMPARE(p.window->height(), tabsHeight);
    QTest::mouseClick(p.button(QStringLiteral("settingsButton")), Qt::LeftButton);
    settle();
    QCOMPARE(p.window->height(), echo ? available : given);
}

void TestPanelWindow::heightFollowsContentThatArrivesWhileOpen_data() {
    QTest::addColumn<bool>("keyReadFirst");
    QTest::newRow("key read before opening") << true;
    QTest::newRow("key read while open") << false;
}

void TestPanelWindow::heightFollowsContentThatArrivesWhileOpen() {
    QFETCH(bool, keyReadFirst);
    // Event texts that fill one line of the events card, and so take two while a scroll bar
    // narrows the column: the first reply comes into a short panel, which scrolls until it has
    // grown.
    int lineWidth = 0;
    QFont lineFont;
    {
        // A panel of its own, gone before the real one is made, supplies the width and font of an
        // event line in a column without a scroll bar. Its texts are only "x" and a digit, so they
        // do not wrap.
        Panel sizing;
        sizing.harness.server.setReply(
            QStringLiteral("user/"),
            LoopbackReply::json(fiveEvents(QStringLiteral("x"), sizing.harness.clock.now())));
        QVERIFY(sizing.showAndLoad());
        settle();
        const auto *line = sizing.window->findChild<ClampedLabel *>();
        QVERIFY(line);
        lineWidth = line->width();
        lineFont = line->font();
    }
    const int scrollBar = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    QString text = QStringLiteral("Someone attacked you and lost ");
    // Grows the text until one more character would wrap; the "0" stands for the digit that
    // fiveEvents() adds. If 40 equal characters fit, the loop stops at 39, so that text and digit
    // fill the line exactly. The two checks below confirm one line at full width and two once a
    // scroll bar takes its share.
    while (ClampedLabel::wrappedLineCount(text + QStringLiteral("0x"), lineFont, lineWidth) == 1)
        text += QLatin1Char('x');
    QCOMPARE(ClampedLabel::wrappedLineCount(text + QStringLiteral("0"), lineFont, lineWidth), 1);
    QCOMPARE(
        ClampedLabel::wrappedLineCount(text + QStringLiteral("0"), lineFont, lineWidth - scrollBar),
        2);

    FakeCredentialStore keyring;
    keyring.setReadMode(keyReadFirst ? FakeCredentialStore::Mode::Answer
                                     : FakeCredentialStore::Mode::Hold);
    keyring.entries.insert(QStringLiteral("apiKey"), AppStateHarness::testKey());
    Panel p(QString(), &keyring);
    // Set after the Panel is made, because its constructor installs a reply of its own for the
    // same path, and before show(), which may send the request.
    p.harness.server.setReply(QStringLiteral("user/"),
                              LoopbackReply::json(fiveEvents(text, p.harness.clock.now())));
    if (keyReadFirst)
        QTRY_VERIFY(p.harness.apiKeys->isReady());
    p.window->show();
    settle();
    // In the second row the key arrives only now, with the panel open and laid out, and the poll
    // starts from there. In both rows the content comes into a panel that is already on screen.
    keyring.releaseHeld();
    QVERIFY(p.firstPollDone());
    settle();

    // As tall as the content at the width it ends up with: no empty band above the footer, and
    // nothing to scroll.
    auto *scroll = p.find<QScrollArea>(QStringLiteral("statusScrollArea"));
    QVERIFY(scroll);
    // Above zero there is an empty band under the content, below zero there is something to
    // scroll: a viewport of 600 px over content of 580 gives 20. The content is measured at the
    // viewport's present width, so a scroll bar that stayed behind would count.
    const auto unused = [scroll] {
        return scroll->viewport()->height() -
               scroll->widget()->heightForWidth(scroll->viewport()->width());
    };
    // Were the panel as tall as the screen, its height would be capped and scrolling would be
    // right; the checks that follow hold only below that.
    QVERIFY(p.window->height() < p.window->screen()->availableGeometry().height());
    QCOMPARE(unused(), 0);
    QVERIFY(!scroll->verticalScrollBar()->isVisible());
    // A label still two lines tall would have kept the height from the moment when the scroll bar
    // narrowed the column.
    for (const auto *line : p.window->findChildren<ClampedLabel *>()) {
        if (line->isVisible())
            QCOMPARE(line->height(), QFontMetrics(lineFont).lineSpacing());
    }
    // And so it stays through a tab switch.
    QTest::mouseClick(p.button(tabButtonName(AppTab::travel)), Qt::LeftButton);
    settle();
    QTest::mouseClick(p.button(tabButtonName(AppTab::status)), Qt::LeftButton);
    settle();
    QCOMPARE(unused(), 0);
}

void TestPanelWindow::quitAsksToQuit() {
    Panel p;
    // The panel only sends the signal and leaves quitting to whoever is connected. Here that is
    // just the spy, so the test run goes on.
    QSignalSpy quit(p.window.get(), &PanelWindow::quitRequested);
    QTest::mouseClick(p.button(QStringLiteral("quitButton")), Qt::LeftButton);
    QCOMPARE(quit.count(), 1);
}

// With no tray the app is only its window (it then quits when its last window closes): closing
// it must end the app, also after it started as a panel.
void TestPanelWindow::closingTheOrdinaryWindowQuits() {
    Panel p;
    // Both directions are tried, since the attribute must follow the mode: a panel that merely
    // closes must not end a tray app, while an ordinary window must count as the last one. The
    // application-wide setting checked below has to be on as well for that to work.
    p.window->setPopup(true);
    QVERIFY(!p.window->testAttribute(Qt::WA_QuitOnClose));
    p.window->setPopup(false);
    QVERIFY(p.window->testAttribute(Qt::WA_QuitOnClose));
    QVERIFY(QApplication::quitOnLastWindowClosed());
    QVERIFY(p.showAndLoad());

    // Put off until exec() is running, because quitting has an effect only on a running loop. The
    // window is the timer's context, so the call is dropped if the window goes first.
    QTimer::singleShot(0, p.window.get(), [&p] { p.window->close(); });
    // Only a guard: the close above ends the loop at once when the app quits.
    QTimer guard;
    guard.setSingleShot(true);
    // If closing does not quit, the loop ends after ten seconds with code 1, and the comparison
    // with 0 fails instead of the test hanging.
    connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
    guard.start(10000);
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(!p.window->isVisible());
}

QTEST_MAIN(TestPanelWindow)
#include "tst_panelwindow.moc"
