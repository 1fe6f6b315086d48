/*
 * Drives the settings screen as a user or a screen reader would, with clicks, key presses and
 * accessible actions, and checks what comes of it in the stored settings, the application state,
 * the requests a loopback server receives and the addresses opened. Options describes the starting
 * conditions, and Screen turns them into a live settings screen with its services. PanelSettings
 * builds the whole panel window instead, for the layout test. Widgets are looked up by object
 * name, so those names are a contract between the screen and these tests. Fakes passed in by
 * pointer have to outlive the Screen that uses them.
 */
#include "core/api/qtwebposter.h"
#include "core/forward/alertforwarder.h"
#include "core/forward/forwardingsetup.h"
#include "core/history/history.h"
#include "core/history/memoryhistorystore.h"
#include "core/model/preferredbrowser.h"
#include "core/services/notificationservicestatus.h"
#include "core/settings/apikeystore.h"
#include "core/settings/settingsstore.h"
#include "core/state/appparts.h"
#include "core/state/appstate.h"
#include "core/util/buildinfo.h"
#include "platform/autostart/xdgautostart.h"
#include "support/appstateharness.h"
#include "support/fakecredentialstore.h"
#include "support/roundtrip.h"
#include "support/uifakes.h"
#include "ui/screens/creditsinfo.h"
#include "ui/screens/settingsscreen.h"
#include "ui/style/contrast.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/roundedpanel.h"
#include "ui/widgets/segmentedcontrol.h"
#include "ui/widgets/symbolbutton.h"
#include "ui/widgets/themedlabel.h"
#include "ui/widgets/toggleswitch.h"
#include "ui/window/panelwindow.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>

#include <memory>
#include <optional>

using namespace quillmere;

// Makes the optional string usable as a test data column, which versionLine_data needs for its
// "version" column. The macro has to stand outside any namespace and before the column is used.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// The path the loopback server is told to answer when updateBlockFollowsTheRelease checks for a
// new release.
const QString releasePath = QStringLiteral("releases/repos/quillmere/quillmere/releases/latest");

// Catches what would go to the desktop's default URL handler.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // URL handlers are registered for the whole process, so while this object lives no web or mail
    // address reaches a real browser or mail program. Qt calls the handler by the name given as
    // text, so "capture" has to match the slot below; the compiler will not notice a mismatch.
    UrlCatcher() {
        for (const char *scheme : {"http", "https", "mailto"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "capture");
    }
    // Takes the handlers away again, since a registration left behind would still refer to this
    // object after it is gone and would affect the tests that follow.
    ~UrlCatcher() override {
        for (const char *scheme : {"http", "https", "mailto"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }
    // Addresses in the order they arrived, repeats included, so a comparison with a one-item list
    // also proves that a link opened just once.
    QList<QUrl> urls;

public Q_SLOTS:
    void capture(const QUrl &url) { urls.append(url); }
};

// Starting conditions for a Screen. Each setter returns the object itself, so a temporary can be
// filled in a chain inside the constructor call. The pointers are not owned: null means the
// harness's own fake is used, or for the notification service that there is none.
struct Options {
    // An empty string here starts the test without a key, which the tests of saving need.
    QString key = AppStateHarness::testKey();
    LoginItem *loginItem = nullptr;
    CredentialStore *keyring = nullptr;
    // Handed on to the screen as it is. No value and an empty string mean different things there;
    // versionLine covers both.
    std::optional<QString> version;
    // Without a value nothing is written, so the settings store keeps its own default; the same
    // holds for the browser below.
    std::optional<int> storedInterval;
    std::optional<QString> storedBrowser;
    const NotificationServiceStatus *notificationService = nullptr;

    Options &withKey(const QString &k) {
        key = k;
        return *this;
    }
    Options &withLoginItem(LoginItem *item) {
        loginItem = item;
        return *this;
    }
    Options &withKeyring(CredentialStore *store) {
        keyring = store;
        return *this;
    }
    Options &withVersion(const std::optional<QString> &v) {
        version = v;
        return *this;
    }
    Options &withStoredInterval(int seconds) {
        storedInterval = seconds;
        return *this;
    }
    Options &withStoredBrowser(const QString &b) {
        storedBrowser = b;
        return *this;
    }
    Options &withNotificationService(const NotificationServiceStatus *status) {
        notificationService = status;
        return *this;
    }
};

// A settings screen over a state object talking to a loopback game server.
struct Screen {
    // Builds from the bottom up: settings, key store, services, parts, state and finally the
    // screen, each needing the ones before it. The pieces are made here one by one, not with the
    // harness's makeState(), so that the options can replace the keyring and the login item.
    explicit Screen(const Options &options = {})
        : harness(options.key) {
        // Set before anything could send a request, so a fetch started by any test finds a usable
        // answer.
        harness.server.setReply(QStringLiteral("user/"),
                                LoopbackReply::fixture(QStringLiteral("user-combined-okay.json")));
        harness.settings = std::make_unique<SettingsStore>(harness.settingsPath());
        // Stored choices are written before the screen exists, so the pickers meet them as values
        // left from an earlier run and not as changes made while the screen is open.
        if (options.storedInterval)
            harness.settings->setRefreshInterval(*options.storedInterval);
        if (options.storedBrowser)
            harness.settings->setPreferredBrowser(*options.storedBrowser);
        // The chosen keyring, given or from the harness, is the one in which the tests later look
        // for the saved key.
        keys = std::make_unique<ApiKeyStore>(options.keyring ? *options.keyring : harness.keyring,
                                             *harness.settings);
        keys->load();
        services = std::make_unique<AppServices>(AppServices{
            harness.network, harness.clock, harness.tick, *harness.settings, *keys,
            harness.notifier, harness.sound, harness.opener,
            options.loginItem ? *options.loginItem : harness.loginItem, harness.config});
        parts = std::make_unique<AppParts>(*services);
        state = std::make_unique<AppState>(*services, *parts);
        parts->refresh.setRequestTimeout(std::chrono::seconds(5));
        parts->watchlist.setRequestTimeout(std::chrono::seconds(5));
        // The key store may answer later than load() returns, so the event loop runs until it is
        // ready. On a timeout this only warns and goes on; the warning then explains the checks
        // that fail afterwards.
        if (!QTest::qWaitFor([this] { return keys->isReady(); }))
            qWarning("the key store did not become ready");
        // The same choice as in the services above, so the state and the screen work on one login
        // item.
        LoginItem &login = options.loginItem ? *options.loginItem : harness.loginItem;
        // Values go in by position, so their order has to follow the members of ScreenContext.
        const ScreenContext context{*state,
                                    harness.opener,
                                    *harness.settings,
                                    harness.clock,
                                    harness.site,
                                    harness.tick,
                                    parts->shortcuts,
                                    login,
                                    parts->watchlist,
                                    parts->feedback,
                                    harness.config,
                                    nullptr,
                                    options.notificationService};
        screen = std::make_unique<SettingsScreen>(context, *keys, options.version);
        screen->resize(320, 1400);
        screen->show();
    }

    // Searches all descendants and returns the first match. A missing name gives a warning and
    // null, and many callers use the result without a check, so the warning is the clue to read
    // when a test crashes here.
    template <typename T> T *find(const QString &name) const {
        T *child = screen->findChild<T *>(name);
        if (!child)
            qWarning("no child named %s", qPrintable(name));
        return child;
    }
    // Looks the target up as a plain QWidget, so it works for any kind of button, and clicks its
    // middle because no position is given. The name must exist.
    void click(const QString &name) const {
        QTest::mouseClick(find<QWidget>(name), Qt::LeftButton);
    }
    // Asks whether the child would be seen if the screen itself were, so the answer does not
    // depend on the window being mapped on the desktop. A child that does not exist counts as not
    // visible, without a warning, so this cannot tell a hidden widget from one that was not
    // created.
    bool visible(const QString &name) const {
        const QWidget *child = screen->findChild<QWidget *>(name);
        return child && child->isVisibleTo(screen.get());
    }
    // The number of user fetches the server has received so far. The cast gives QCOMPARE the same
    // type on both sides.
    int userRequests() const {
        return int(harness.server.requestsFor(QStringLiteral("user/")).size());
    }
    // Reads the settings file's value through a QSettings of its own, so a test sees what was
    // stored and not what the screen or the settings store reports. A key that was not written
    // gives an invalid QVariant.
    QVariant storedValue(const QString &key) const {
        return QSettings(harness.settingsPath(), QSettings::IniFormat).value(key);
    }
    // Plain joining of text: no slash is added between the base address and the page.
    QString site(const QString &page) const {
        return harness.config.gameSiteBase.toString() + page;
    }

    // Members are destroyed in reverse order, so the screen goes first, then the state, the parts,
    // the services and the keys, and the harness last. Keep each member below those it uses, or it
    // would refer to destroyed objects while being torn down.
    AppStateHarness harness;
    std::unique_ptr<ApiKeyStore> keys;
    std::unique_ptr<AppServices> services;
    std::unique_ptr<AppParts> parts;
    std::unique_ptr<AppState> state;
    std::unique_ptr<SettingsScreen> screen;
};

// The settings as the panel shows them: every block (history and forwarding too), at the panel's
// width.
struct PanelSettings {
    // Here the harness makes the state itself. That has to come before the lines that dereference
    // harness.settings and harness.apiKeys.
    PanelSettings() {
        harness.server.setReply(QStringLiteral("user/"),
                                LoopbackReply::fixture(QStringLiteral("user-combined-okay.json")));
        harness.makeState();
        history = std::make_unique<History>(historyStore, *harness.settings, harness.clock);
        forwarder = std::make_unique<AlertForwarder>(poster, harness.clock);
        forwarding =
            std::make_unique<ForwardingSetup>(*forwarder, harness.keyring, *harness.settings);
        // Starts from the harness's context and adds the two pieces that the Screen fixture leaves
        // out, so their blocks take part in the layout as well.
        ScreenContext context = harness.screenContext();
        context.history = history.get();
        context.forwarding = forwarding.get();
        // The last argument runs the callback it is given straight away, so nothing in the panel
        // is left waiting for it.
        panel = std::make_unique<PanelWindow>(context, *harness.apiKeys,
                                              [](const std::function<void()> &done) { done(); });
        panel->setShowSettings(true);
        panel->show();
        // Laying out one widget can ask for its parent to be laid out again. Delivering the
        // pending layout requests several times lets the sizes settle before a test measures them,
        // without waiting on the clock.
        for (int pass = 0; pass < 4; ++pass)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    // Null when the panel has no such child; columnFitsThePanel checks for that before going on.
    QWidget *screen() const {
        return panel->findChild<QWidget *>(QStringLiteral("settingsScreenWidget"));
    }
    // What the column is seen through: the panel's width, less a scroll bar when it scrolls.
    QWidget *viewport() const {
        // Relies on the scroll area being there, as the result of the lookup is used at once.
        return panel->findChild<QScrollArea *>(QStringLiteral("settingsScrollArea"))->viewport();
    }
    // Space between the widget and the left and right edges of what is seen.
    std::pair<int, int> margins(const QWidget *widget) const {
        // The widget has to be a descendant of the viewport for mapTo to work. With a viewport 320
        // wide, a widget at x 32 that is 256 wide gives 32 on the left and 320 - 32 - 256 = 32 on
        // the right. A widget that sticks out past the right edge gives a negative second number.
        const int left = widget->mapTo(viewport(), QPoint(0, 0)).x();
        return {left, viewport()->width() - left - widget->width()};
    }

    // The order matters as in Screen: the panel is last and so destroyed first, while the history,
    // the forwarding and the stores beneath them still exist.
    AppStateHarness harness;
    MemoryHistoryStore historyStore;
    std::unique_ptr<History> history;
    QtWebPoster poster;
    std::unique_ptr<AlertForwarder> forwarder;
    std::unique_ptr<ForwardingSetup> forwarding;
    std::unique_ptr<PanelWindow> panel;
};

// Aims at the middle of one segment, in the control's own coordinates. A click without a position
// would land in the middle of the whole control, whichever segment that is. The index must be that
// of an existing segment.
void clickSegment(SegmentedControl *control, int index) {
    QTest::mouseClick(control, Qt::LeftButton, {}, control->segmentRect(index).center());
}

} // namespace

// Qt Test runs the private slots by itself. A slot whose name ends in _data fills a table, and the
// slot of the same name without the ending then runs once for each row, reading its columns with
// QFETCH. Column names and types must agree between the two.
class TestSettingsScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Points the standard locations at test directories before any test runs, so the user's own
    // configuration is left alone.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void saveTrimsTheKeyAndFetchesAtOnce_data();
    void saveTrimsTheKeyAndFetchesAtOnce();
    void saveNeedsSomethingTyped();
    void fieldShowsTheStoredKeyMasked();
    void keyringNoticeShownOnlyWhenNoKeyringWorks();
    void lockedKeyringNoticeUntilUnlocked();
    void notificationServiceNoticeWhileNoneRuns();

    void refreshPicker_data();
    void refreshPicker();
    void unknownStoredIntervalSelectsNothing();
    void launchAtLogin_data();
    void launchAtLogin();
    void switchesSaveThroughTheirAccessibleAction_data();
    void switchesSaveThroughTheirAccessibleAction();
    void appearancePicker();
    void browserPicker();
    void reduceTransparency_data();
    void reduceTransparency();

    void leadWarningPickers_data();
    void leadWarningPickers();
    void alertSwitches_data();
    void alertSwitches();
    void quietHoursTimes_data();
    void quietHoursTimes();
    void disclosureStartsCollapsed();
    void plainLinksUseTheDefaultHandler_data();
    void plainLinksUseTheDefaultHandler();
    void sendButtonOpensTheMakersProfile();
    void updateBlockFollowsTheRelease_data();
    void updateBlockFollowsTheRelease();
    void versionLine_data();
    void versionLine();
    void creditsReplaceTheSettings();
    void columnFitsThePanel();
};

// The rows differ in what surrounds the key, not in the key, because the test expects the same
// trimmed result from all of them.
void TestSettingsScreen::saveTrimsTheKeyAndFetchesAtOnce_data() {
    QTest::addColumn<QString>("typed");
    QTest::newRow("spaces") << QStringLiteral("  TESTKEY0123456789   ");
    QTest::newRow("tabs and line breaks") << QStringLiteral("\t\nTESTKEY0123456789\r\n");
    QTest::newRow("nothing to trim") << QStringLiteral("TESTKEY0123456789");
}

void TestSettingsScreen::saveTrimsTheKeyAndFetchesAtOnce() {
    QFETCH(QString, typed);
    // No key at the start, so a later request can only come from the save.
    Screen s(Options().withKey(QString()));
    auto *field = s.find<QLineEdit>(QStringLiteral("apiKeyLineEdit"));
    field->setText(typed);
    // What the field makes of the typed text is taken as the reference, so the test does not
    // depend on how a line edit treats tabs and line breaks. Saving must trim the key it stores
    // without rewriting the field.
    const QString shown = field->text();
    s.click(QStringLiteral("saveKeyButton"));

    QCOMPARE(s.state->apiKey(), QStringLiteral("TESTKEY0123456789"));
    QCOMPARE(field->text(), shown);
    // The state has the key as soon as the click returns, but the request needs the event loop,
    // hence the waiting comparison.
    QTRY_COMPARE(s.userRequests(), 1);
    QCOMPARE(s.harness.server.lastRequest().queryItem(QStringLiteral("key")),
             QStringLiteral("TESTKEY0123456789"));
    QCOMPARE(s.harness.keyring.entries.value(QStringLiteral("apiKey")),
             QStringLiteral("TESTKEY0123456789"));
    // The key belongs in the keyring alone; an invalid value shows that no copy was left in the
    // settings file.
    QVERIFY(!s.storedValue(QStringLiteral("apiKey")).isValid());
}

void TestSettingsScreen::saveNeedsSomethingTyped() {
    Screen s(Options().withKey(QString()));
    auto *field = s.find<QLineEdit>(QStringLiteral("apiKeyLineEdit"));
    auto *save = s.find<SymbolButton>(QStringLiteral("saveKeyButton"));
    QVERIFY(!save->isEnabled());
    // A disabled button must ignore the click. Had the save run with an empty field, an error text
    // would show it.
    QTest::mouseClick(save, Qt::LeftButton);
    QCOMPARE(s.state->errorText(), QString());

    // Blanks count as typed; saving them stores no key and the fetch says so.
    QTest::keyClicks(field, QStringLiteral("   "));
    QVERIFY(save->isEnabled());
    QTest::mouseClick(save, Qt::LeftButton);
    QCOMPARE(s.state->apiKey(), QString());
    QCOMPARE(s.state->errorText(), QStringLiteral("API Key required"));
    QCOMPARE(s.userRequests(), 0);

    // The button follows the text both ways: typing enables it and emptying the field disables it
    // again.
    field->clear();
    QVERIFY(!save->isEnabled());
}

void TestSettingsScreen::fieldShowsTheStoredKeyMasked() {
    // The default options bring the test key, so the field has something stored to show.
    Screen s;
    auto *field = s.find<QLineEdit>(QStringLiteral("apiKeyLineEdit"));
    QCOMPARE(field->echoMode(), QLineEdit::Password);
    QCOMPARE(field->placeholderText(), QStringLiteral("Torn API Key"));
    QCOMPARE(field->text(), AppStateHarness::testKey());
    QVERIFY(s.find<SymbolButton>(QStringLiteral("saveKeyButton"))->isEnabled());

    // Unsaved typing is dropped when the settings are opened again.
    field->setText(QStringLiteral("half typed"));
    // Hiding and showing stands for closing and reopening the settings; the field is filled from
    // the stored key again on the way.
    s.screen->hide();
    s.screen->show();
    QCOMPARE(field->text(), AppStateHarness::testKey());
}

void TestSettingsScreen::keyringNoticeShownOnlyWhenNoKeyringWorks() {
    {
        // The inner scope ends this screen before the one with the broken keyring is built.
        Screen working;
        QVERIFY(!working.visible(QStringLiteral("keyringNoticeLabel")));
    }
    // Declared before the Screen, which uses it until it is destroyed.
    FakeCredentialStore broken;
    // Both directions fail, so neither reading nor writing can make the keyring look usable.
    broken.setReadMode(FakeCredentialStore::Mode::Unavailable);
    broken.setWriteMode(FakeCredentialStore::Mode::Unavailable);
    Screen s(Options().withKey(QString()).withKeyring(&broken));
    // The notice text is waited for in the key store first; the label then has to be visible and
    // carry exactly that text.
    QTRY_VERIFY(!s.keys->keyringNotice().isEmpty());
    QVERIFY(s.visible(QStringLiteral("keyringNoticeLabel")));
    QCOMPARE(s.find<ThemedLabel>(QStringLiteral("keyringNoticeLabel"))->text(),
             s.keys->keyringNotice());
}

// Alerts that cannot be shown are said once, on the settings screen, for as long as no
// notification service runs.
void TestSettingsScreen::notificationServiceNoticeWhileNoneRuns() {
    const QString name = QStringLiteral("notificationServiceNoticeLabel");
    // The screen keeps following this object, so it is declared first and outlives the screen. It
    // is set to missing before the screen is built, which tests the starting state apart from the
    // later changes.
    NotificationServiceStatus status;
    status.setMissing(true);
    Screen s(Options().withNotificationService(&status));
    QVERIFY(s.visible(name));
    // Counted with findChildren, because looking up a single child would hide a second label of
    // the same name.
    const auto notices = s.screen->findChildren<ThemedLabel *>(name);
    QCOMPARE(notices.size(), 1);
    QCOMPARE(notices.constFirst()->text(),
             QStringLiteral("No notification service is running, so alerts can't be shown"));
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(notices.constFirst());
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), notices.constFirst()->text());

    // A service that starts later takes it away; one that goes brings it back.
    status.setMissing(false);
    QVERIFY(!s.visible(name));
    status.setMissing(true);
    QVERIFY(s.visible(name));

    // Nobody to ask (as where no notifier can tell): no notice at all.
    Screen unknown;
    // Searches directly for the child, since visible() would also be satisfied by a label that
    // exists but is hidden.
    QVERIFY(!unknown.screen->findChild<QWidget *>(name));
}

void TestSettingsScreen::lockedKeyringNoticeUntilUnlocked() {
    FakeCredentialStore locked;
    // The key is in the keyring from the start, but reads report it as locked, so the screen
    // begins with a notice and no key.
    locked.entries.insert(ApiKeyStore::entryName, AppStateHarness::testKey());
    locked.setReadMode(FakeCredentialStore::Mode::Locked);
    Screen s(Options().withKey(QString()).withKeyring(&locked));
    QTRY_VERIFY(s.visible(QStringLiteral("keyringNoticeLabel")));
    QCOMPARE(s.find<ThemedLabel>(QStringLiteral("keyringNoticeLabel"))->text(),
             QStringLiteral("Your keyring is locked; unlock it to connect"));

    // Reads are set to answer before the unlock is announced, so a read set off by the
    // announcement finds the entry and does not meet the lock again.
    locked.setReadMode(FakeCredentialStore::Mode::Answer);
    locked.unlock();
    QTRY_VERIFY(!s.visible(QStringLiteral("keyringNoticeLabel")));
    QVERIFY(s.keys->apiKey() == AppStateHarness::testKey());
}

// The test starts from a stored 30 seconds, so the second row chooses what is already chosen and
// must not restart anything.
void TestSettingsScreen::refreshPicker_data() {
    QTest::addColumn<int>("segment");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<bool>("restarts");
    QTest::newRow("15s") << 0 << 15 << true;
    QTest::newRow("30s, already chosen") << 1 << 30 << false;
    QTest::newRow("60s") << 2 << 60 << true;
    QTest::newRow("2m") << 3 << 120 << true;
}

void TestSettingsScreen::refreshPicker() {
    QFETCH(int, segment);
    QFETCH(int, seconds);
    QFETCH(bool, restarts);
    Screen s(Options().withStoredInterval(30));
    auto *picker = s.find<SegmentedControl>(QStringLiteral("refreshIntervalSegmentedControl"));
    // The order of the labels ties each segment index in the table to its number of seconds.
    QCOMPARE(picker->labels(), QStringList({QStringLiteral("15s"), QStringLiteral("30s"),
                                            QStringLiteral("60s"), QStringLiteral("2m")}));
    QCOMPARE(picker->currentIndex(), 1);
    // Nothing polls before the click, so polling seen later was started by it.
    QVERIFY(!s.state->isPolling());

    clickSegment(picker, segment);
    QCOMPARE(picker->currentIndex(), segment);
    QCOMPARE(s.storedValue(QStringLiteral("refreshInterval")).toInt(), seconds);
    QCOMPARE(s.state->refreshInterval(), seconds);
    if (restarts) {
        // The restart comes on the next turn of the event loop, with a fetch at once.
        QCOMPARE(s.userRequests(), 0);
        QTRY_VERIFY(s.state->isPolling());
        QTRY_COMPARE(s.userRequests(), 1);
    } else {
        // A request count of zero means little straight after the click. A round trip over the
        // same network and server comes first, so a fetch started by mistake has time to show up.
        QVERIFY(sentinelRoundTrip(s.harness.network, s.harness.server));
        QVERIFY(!s.state->isPolling());
        QCOMPARE(s.userRequests(), 0);
    }
}

void TestSettingsScreen::unknownStoredIntervalSelectsNothing() {
    // 45 matches none of 15, 30, 60 and 120, so no segment is selected, yet the state keeps using
    // 45 and does not round it to a listed choice.
    Screen s(Options().withStoredInterval(45));
    auto *picker = s.find<SegmentedControl>(QStringLiteral("refreshIntervalSegmentedControl"));
    QCOMPARE(picker->currentIndex(), -1);
    QCOMPARE(s.state->refreshInterval(), 45);
    // A change made in the settings store reaches the open picker: 60 seconds is the third
    // segment, index 2.
    s.harness.settings->setRefreshInterval(60);
    QCOMPARE(picker->currentIndex(), 2);
}

void TestSettingsScreen::launchAtLogin_data() {
    QTest::addColumn<bool>("registrationWorks");
    QTest::newRow("registration works") << true;
    QTest::newRow("registration fails") << false;
}

void TestSettingsScreen::launchAtLogin() {
    QFETCH(bool, registrationWorks);
    StubLoginItem working;
    RefusingLoginItem refusing;
    // The cast gives both branches of the conditional a common pointer type; the two stubs are
    // different classes.
    LoginItem *item = registrationWorks ? static_cast<LoginItem *>(&working) : &refusing;
    Screen s(Options().withLoginItem(item));
    auto *toggle = s.find<ToggleSwitch>(QStringLiteral("launchAtLoginToggleSwitch"));
    QVERIFY(!toggle->isChecked());

    QTest::mouseClick(toggle, Qt::LeftButton);
    // The switch has to show what the registration really is. When registering is refused, it
    // falls back to off although the user clicked it on.
    QCOMPARE(item->isEnabled(), registrationWorks);
    QCOMPARE(toggle->isChecked(), registrationWorks);
    if (!registrationWorks)
        QCOMPARE(refusing.toggles, 1);

    // Every switch, on or off, asks the registration to flip.
    QTest::mouseClick(toggle, Qt::LeftButton);
    // Both rows end up off for different reasons: a working registration was on and is turned off,
    // while a refused one was still off and fails a second time, which the count of 2 shows.
    QVERIFY(!item->isEnabled());
    QVERIFY(!toggle->isChecked());
    if (!registrationWorks)
        QCOMPARE(refusing.toggles, 2);
}

void TestSettingsScreen::switchesSaveThroughTheirAccessibleAction_data() {
    QTest::addColumn<QString>("switchName");
    QTest::addColumn<QString>("settingKey");
    QTest::addColumn<bool>("startsOn");
    // An empty setting key marks the switch whose result is a file and not a value in the
    // settings; see saved in the test.
    QTest::newRow("launch at login")
        << QStringLiteral("launchAtLoginToggleSwitch") << QString() << false;
    QTest::newRow("reduce transparency") << QStringLiteral("reduceTransparencyToggleSwitch")
                                         << QStringLiteral("reduceTransparency") << false;
    QTest::newRow("price alerts") << QStringLiteral("priceAlertsToggleSwitch")
                                  << QStringLiteral("priceAlerts") << true;
}

void TestSettingsScreen::switchesSaveThroughTheirAccessibleAction() {
    // A screen reader's Toggle flips the switch without a click; the setting must follow.
    QFETCH(QString, switchName);
    QFETCH(QString, settingKey);
    QFETCH(bool, startsOn);
    // The autostart object used here writes real entries, so it gets a temporary directory, which
    // is removed at the end of the test. Declared before the Screen, both outlast it.
    QTemporaryDir config;
    QVERIFY(config.isValid());
    XdgAutostart autostart(config.path(), QStringLiteral("/usr/bin/quillmere"),
                           [](const QString &) {});
    Screen s(Options().withLoginItem(&autostart));
    auto *toggle = s.find<ToggleSwitch>(switchName);
    QVERIFY(toggle);
    QCOMPARE(toggle->isChecked(), startsOn);
    // Reads the result where it is kept: for launch at login by whether the autostart entry
    // exists, otherwise from the settings file.
    const auto saved = [&] {
        if (settingKey.isEmpty())
            return QFile::exists(autostart.entryPath());
        return s.storedValue(settingKey).toBool();
    };

    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(toggle);
    QVERIFY(node && node->actionInterface());
    const QString toggleAction = QAccessibleActionInterface::toggleAction();
    // If the action is missing, the failure message lists the actions that are offered.
    QVERIFY2(node->actionInterface()->actionNames().contains(toggleAction),
             qPrintable(node->actionInterface()->actionNames().join(QLatin1Char(','))));
    // Flips twice so that both directions are tested. A switch that starts on is expected off and
    // then on again, and each time the widget, its accessible state and the saved value must
    // agree.
    for (const bool expected : {!startsOn, startsOn}) {
        node->actionInterface()->doAction(toggleAction);
        QCOMPARE(toggle->isChecked(), expected);
        QCOMPARE(node->state().checked, expected);
        QCOMPARE(saved(), expected);
    }
}

void TestSettingsScreen::appearancePicker() {
    Screen s;
    auto *picker = s.find<SegmentedControl>(QStringLiteral("appearanceSegmentedControl"));
    QCOMPARE(picker->labels(), QStringList({QStringLiteral("System"), QStringLiteral("Light"),
                                            QStringLiteral("Dark")}));
    QCOMPARE(picker->currentIndex(), 0);

    clickSegment(picker, 2);
    // The choice is stored as the name on the segment, not as its index.
    QCOMPARE(s.storedValue(QStringLiteral("appearanceMode")).toString(), QStringLiteral("Dark"));
    clickSegment(picker, 1);
    QCOMPARE(s.harness.settings->appearanceMode(), QStringLiteral("Light"));

    s.harness.settings->setAppearanceMode(QStringLiteral("System"));
    QCOMPARE(picker->currentIndex(), 0);
    // A value with no segment clears the selection, so the picker does not claim a choice that is
    // not in force.
    s.harness.settings->setAppearanceMode(QStringLiteral("Sepia"));
    QCOMPARE(picker->currentIndex(), -1);
}

void TestSettingsScreen::browserPicker() {
    // The stored name is not among the offered browsers, so the picker has to start with no entry
    // selected.
    Screen s(Options().withStoredBrowser(QStringLiteral("Netscape")));
    auto *picker = s.find<QComboBox>(QStringLiteral("preferredBrowserComboBox"));
    QStringList expected;
    // The expected entries come from the program's own list, so a browser added there needs no
    // change here, as long as the picker keeps the list's order.
    for (auto browser : allPreferredBrowsers)
        expected.append(toString(browser));
    QStringList shown;
    for (int i = 0; i < picker->count(); ++i)
        shown.append(picker->itemText(i));
    QCOMPARE(shown, expected);
    QCOMPARE(shown.first(), QStringLiteral("System Default"));
    QCOMPARE(picker->currentIndex(), -1);

    s.harness.settings->setPreferredBrowser(QStringLiteral("Firefox"));
    QCOMPARE(picker->currentText(), QStringLiteral("Firefox"));

    // Choosing with the keyboard stores the next browser.
    picker->setFocus();
    // A key press counts as the user's choice and is stored. The expected value is the entry after
    // the current one, so the browser set above must not be the last in the list.
    QTest::keyClick(picker, Qt::Key_Down);
    QCOMPARE(s.storedValue(QStringLiteral("preferredBrowser")).toString(),
             expected.at(expected.indexOf(QStringLiteral("Firefox")) + 1));
}

// The three numbers are the expected opacities of the support block, the send button and the
// update block. Reducing transparency makes each of them more solid.
void TestSettingsScreen::reduceTransparency_data() {
    QTest::addColumn<bool>("on");
    QTest::addColumn<double>("support");
    QTest::addColumn<double>("send");
    QTest::addColumn<double>("update");
    QTest::newRow("off") << false << 0.05 << 0.15 << 0.1;
    QTest::newRow("on") << true << 0.25 << 0.4 << 0.4;
}

void TestSettingsScreen::reduceTransparency() {
    QFETCH(bool, on);
    QFETCH(double, support);
    QFETCH(double, send);
    QFETCH(double, update);
    // The "off" row checks the default without touching the switch; the "on" row turns it on
    // through a click, so the change has to reach fills that are already on screen.
    Screen s;
    auto *toggle = s.find<ToggleSwitch>(QStringLiteral("reduceTransparencyToggleSwitch"));
    QVERIFY(!toggle->isChecked());
    if (on) {
        QTest::mouseClick(toggle, Qt::LeftButton);
        QCOMPARE(s.storedValue(QStringLiteral("reduceTransparency")).toBool(), true);
    }
    QCOMPARE(toggle->isChecked(), on);

    const auto opacity = [](const QColor &c) { return c.alphaF(); };
    const QPalette palette = s.screen->palette();
    auto *block = s.find<RoundedPanel>(QStringLiteral("supportBlockWidget"));
    // The tolerance allows for rounding in the stored colour: 0.05 kept in 8 bits becomes 13/255,
    // about 0.051, and still passes.
    QVERIFY(qAbs(opacity(block->fillColor()) - support) < 0.01);
    // rgb() leaves the opacity out, so the base colour is compared apart from it.
    QCOMPARE(block->fillColor().rgb(), namedColor(NamedColor::purple, palette).rgb());
    auto *button = s.find<SymbolButton>(QStringLiteral("sendToDeveloperButton"));
    QVERIFY(qAbs(opacity(button->fillColor()) - send) < 0.01);
    QCOMPARE(button->fillColor().rgb(), namedColor(NamedColor::purple, palette).rgb());
    // The update block stays hidden until a release is found, but it can still be looked up and
    // its fill checked.
    auto *updateBlock = s.find<RoundedPanel>(QStringLiteral("updateBlockWidget"));
    QVERIFY(qAbs(opacity(updateBlock->fillColor()) - update) < 0.01);
    QCOMPARE(updateBlock->fillColor().rgb(), namedColor(NamedColor::green, palette).rgb());
}

// The key serves twice: it names the stored setting and, with "ComboBox" added, the picker's
// object name.
void TestSettingsScreen::leadWarningPickers_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("title");
    QTest::newRow("drug") << QStringLiteral("drugCooldownWarning")
                          << QStringLiteral("Drug Cooldown Warning");
    QTest::newRow("medical") << QStringLiteral("medicalCooldownWarning")
                             << QStringLiteral("Medical Cooldown Warning");
    QTest::newRow("booster") << QStringLiteral("boosterCooldownWarning")
                             << QStringLiteral("Booster Cooldown Warning");
    QTest::newRow("release") << QStringLiteral("releaseWarning")
                             << QStringLiteral("Hospital/Jail Release Warning");
}

void TestSettingsScreen::leadWarningPickers() {
    QFETCH(QString, key);
    QFETCH(QString, title);
    Screen s;
    auto *picker = s.find<QComboBox>(key + QStringLiteral("ComboBox"));
    QVERIFY(picker);
    QVERIFY(picker->isVisibleTo(s.screen.get()));
    QCOMPARE(QAccessible::queryAccessibleInterface(picker)->text(QAccessible::Description), title);
    QStringList items;
    for (int i = 0; i < picker->count(); ++i)
        items << picker->itemText(i);
    // The outer parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    QCOMPARE(items, (QStringList{QStringLiteral("Off"), QStringLiteral("1 min before"),
                                 QStringLiteral("5 min before"), QStringLiteral("10 min before"),
                                 QStringLiteral("15 min before")}));
    QCOMPARE(picker->currentText(), QStringLiteral("Off"));
    // Setting the index from code does not emit activated, the signal for a choice made by the
    // user, so the test sends it by hand.
    picker->setCurrentIndex(3);
    Q_EMIT picker->activated(3);
    // Index 3 is "10 min before", and what is stored is the number of minutes, 10, not the index.
    // The other direction follows the same rule: a stored 1 selects "1 min before".
    QCOMPARE(s.storedValue(key).toInt(), 10);
    s.harness.settings->setNumber(key, 1);
    QCOMPARE(picker->currentText(), QStringLiteral("1 min before"));
}

// The key names the stored setting and, with "ToggleSwitch" added, the widget. The last column is
// the state expected when nothing has been stored yet.
void TestSettingsScreen::alertSwitches_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("byDefault");
    QTest::newRow("chain bonus") << QStringLiteral("chainBonusAlerts")
                                 << QStringLiteral("Chain Bonus Soon") << true;
    QTest::newRow("bank investment") << QStringLiteral("bankInvestmentAlerts")
                                     << QStringLiteral("Bank Investment Ready") << true;
    QTest::newRow("energy refill") << QStringLiteral("energyRefillAlerts")
                                   << QStringLiteral("Energy Refill Reminder") << false;
    QTest::newRow("nerve refill") << QStringLiteral("nerveRefillAlerts")
                                  << QStringLiteral("Nerve Refill Reminder") << false;
    QTest::newRow("quiet hours") << QStringLiteral("quietHours") << QStringLiteral("Quiet Hours")
                                 << false;
}

// Both rows describe the same default times, 23:00 and 07:00, written as each locale writes them.
void TestSettingsScreen::quietHoursTimes_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates)
                           << QStringLiteral("11:00 PM") << QStringLiteral("7:00 AM");
    QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany) << QStringLiteral("23:00")
                           << QStringLiteral("07:00");
}

void TestSettingsScreen::quietHoursTimes() {
    QFETCH(QLocale, locale);
    QFETCH(QString, start);
    QFETCH(QString, end);
    // A default-constructed QLocale is a copy of the current default, kept here to be put back.
    const QLocale before;
    // Set before the Screen is built, because widgets take up the default locale when they are
    // created.
    QLocale::setDefault(locale);
    // A failing check returns from the test early, so the locale is restored by a guard and not by
    // a last line, which would be skipped and leave later tests with the wrong locale.
    const auto restore = qScopeGuard([&before] { QLocale::setDefault(before); });
    Screen s;
    auto *from = s.find<QTimeEdit>(QStringLiteral("quietHoursStartTimeEdit"));
    auto *to = s.find<QTimeEdit>(QStringLiteral("quietHoursEndTimeEdit"));
    QVERIFY(from && to);
    QVERIFY(from->isVisibleTo(s.screen.get()));
    QAccessibleInterface *fromFace = QAccessible::queryAccessibleInterface(from);
    QAccessibleInterface *toFace = QAccessible::queryAccessibleInterface(to);
    QCOMPARE(fromFace->text(QAccessible::Name), QStringLiteral("Quiet hours start"));
    QCOMPARE(toFace->text(QAccessible::Name), QStringLiteral("Quiet hours end"));
    QCOMPARE(fromFace->text(QAccessible::Value), start);
    QCOMPARE(toFace->text(QAccessible::Value), end);
    // A time set here is stored as minutes of the day; one stored elsewhere shows here.
    from->setTime(QTime(22, 30));
    // 22:30 is stored as 22 * 60 + 30 = 1350. In the other direction, 6 * 60 + 15 = 375 has to
    // show as 6:15.
    QCOMPARE(s.harness.settings->number(QStringLiteral("quietHoursStart")), 22 * 60 + 30);
    s.harness.settings->setNumber(QStringLiteral("quietHoursEnd"), 6 * 60 + 15);
    QCOMPARE(to->time(), QTime(6, 15));
}

void TestSettingsScreen::alertSwitches() {
    QFETCH(QString, key);
    QFETCH(QString, title);
    QFETCH(bool, byDefault);
    Screen s;
    auto *toggle = s.find<ToggleSwitch>(key + QStringLiteral("ToggleSwitch"));
    QVERIFY(toggle);
    QVERIFY(toggle->isVisibleTo(s.screen.get()));
    QCOMPARE(toggle->text(), title);
    QCOMPARE(QAccessible::queryAccessibleInterface(toggle)->text(QAccessible::Name), title);
    QCOMPARE(toggle->isChecked(), byDefault);
    QTest::mouseClick(toggle, Qt::LeftButton);
    // The click is checked in the settings file and in the settings store, so a value that reached
    // just one of them fails.
    QCOMPARE(s.storedValue(key).toBool(), !byDefault);
    QCOMPARE(s.harness.settings->flag(key), !byDefault);
    // A change made elsewhere shows at once.
    s.harness.settings->setFlag(key, byDefault);
    QCOMPARE(toggle->isChecked(), byDefault);
}

void TestSettingsScreen::disclosureStartsCollapsed() {
    Screen s;
    QVERIFY(!s.visible(QStringLiteral("apiUsageContentWidget")));
    s.click(QStringLiteral("apiUsageDisclosureButton"));
    QVERIFY(s.visible(QStringLiteral("apiUsageContentWidget")));
    // The accent colour marks the selection names among the labels in this block, so the other
    // text is left out. Their order is compared too, which makes a rearranged list fail as well as
    // a missing name.
    QStringList selections;
    for (auto *label :
         s.find<QWidget>(QStringLiteral("apiUsageContentWidget"))->findChildren<ThemedLabel *>()) {
        if (label->colorRole() == NamedColor::accent)
            selections.append(label->text());
    }
    QCOMPARE(selections, QStringList({QStringLiteral("basic"), QStringLiteral("bars"),
                                      QStringLiteral("cooldowns"), QStringLiteral("travel"),
                                      QStringLiteral("profile"), QStringLiteral("events"),
                                      QStringLiteral("messages"), QStringLiteral("market"),
                                      QStringLiteral("refills"), QStringLiteral("items")}));
    s.click(QStringLiteral("apiUsageDisclosureButton"));
    QVERIFY(!s.visible(QStringLiteral("apiUsageContentWidget")));
}

// A row gives either a page below the game site's base address or an absolute address. A filled
// absolute address wins in the test.
void TestSettingsScreen::plainLinksUseTheDefaultHandler_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("absolute");
    QTest::newRow("get a key") << QStringLiteral("getApiKeyLinkButton")
                               << QStringLiteral("preferences.php#tab=api") << QString();
    QTest::newRow("terms") << QStringLiteral("apiTermsLinkButton") << QStringLiteral("api.html")
                           << QString();
    QTest::newRow("repository") << QStringLiteral("githubLinkButton") << QString()
                                << QStringLiteral("https://github.com/quillmere/quillmere");
}

void TestSettingsScreen::plainLinksUseTheDefaultHandler() {
    QFETCH(QString, link);
    QFETCH(QString, page);
    QFETCH(QString, absolute);
    UrlCatcher desktop;
    Screen s;
    s.click(QStringLiteral("apiUsageDisclosureButton"));
    s.click(link);
    // Comparing whole lists also rejects a link that opens twice.
    QCOMPARE(desktop.urls, QList<QUrl>{QUrl(absolute.isEmpty() ? s.site(page) : absolute)});
    // These links go to the desktop's default handler, so the opener that the send button uses
    // must receive nothing.
    QVERIFY(s.harness.opener.opened.isEmpty());
}

void TestSettingsScreen::sendButtonOpensTheMakersProfile() {
    UrlCatcher desktop;
    Screen s;
    // Name and ID come from the built-in credits, so the test follows them when they change. It
    // relies on the developer entry having an ID.
    const TornContributor maker = CreditsInfo::builtIn().developer;
    auto *send = s.find<SymbolButton>(QStringLiteral("sendToDeveloperButton"));
    QCOMPARE(send->text(), QStringLiteral("Send to ") + maker.name);
    QTest::mouseClick(send, Qt::LeftButton);
    QCOMPARE(s.harness.opener.opened,
             QList<QUrl>{QUrl(s.site(QStringLiteral("profiles.php?XID=") +
                                     QString::number(maker.tornID.value())))});
    // The reverse of the plain links: the profile goes through the opener, and the default handler
    // must see nothing.
    QVERIFY(desktop.urls.isEmpty());
}

// All three rows announce a newer version, so the block appears each time; the address only
// decides whether the download button opens anything.
void TestSettingsScreen::updateBlockFollowsTheRelease_data() {
    QTest::addColumn<QString>("htmlUrl");
    QTest::addColumn<bool>("opens");
    QTest::newRow("release page") << QStringLiteral("https://example.invalid/releases/v99.0.0")
                                  << true;
    QTest::newRow("not an address") << QStringLiteral("not a url") << false;
    QTest::newRow("empty") << QString() << false;
}

void TestSettingsScreen::updateBlockFollowsTheRelease() {
    QFETCH(QString, htmlUrl);
    QFETCH(bool, opens);
    Screen s;
    QVERIFY(!s.visible(QStringLiteral("updateBlockWidget")));

    // The reply is put together as text without escaping, so an address in the table must not
    // contain quotes or backslashes.
    const QByteArray release =
        R"({"tag_name":"v99.0.0","html_url":")" + htmlUrl.toUtf8() + R"(","body":"Notes"})";
    s.harness.server.setReply(releasePath, LoopbackReply::json(release));
    s.state->checkForAppUpdates();
    // The answer arrives through the event loop, so the block is waited for.
    QTRY_VERIFY(s.visible(QStringLiteral("updateBlockWidget")));
    QCOMPARE(s.find<ThemedLabel>(QStringLiteral("updateVersionLabel"))->text(),
             QStringLiteral("New version available: v99.0.0"));

    s.click(QStringLiteral("downloadUpdateButton"));
    if (opens)
        QCOMPARE(s.harness.opener.opened, QList<QUrl>{QUrl(htmlUrl)});
    else
        QVERIFY(s.harness.opener.opened.isEmpty());
}

// Three cases: no value falls back to the version the program was built with, a given value is
// shown with a "v" in front, and an empty string means the version is unknown and no label is
// made.
void TestSettingsScreen::versionLine_data() {
    QTest::addColumn<std::optional<QString>>("version");
    QTest::addColumn<QString>("shown");
    QTest::newRow("the program's own")
        << std::optional<QString>() << QStringLiteral("v" QUILLMERE_VERSION);
    QTest::newRow("given") << std::optional<QString>(QStringLiteral("2.5.1"))
                           << QStringLiteral("v2.5.1");
    QTest::newRow("unknown") << std::optional<QString>(QString()) << QString();
}

void TestSettingsScreen::versionLine() {
    QFETCH(std::optional<QString>, version);
    QFETCH(QString, shown);
    Screen s(Options().withVersion(version));
    // Looked up directly and not through find(), which would warn about the label that is rightly
    // absent in the "unknown" row.
    auto *label = s.screen->findChild<ThemedLabel *>(QStringLiteral("versionLabel"));
    if (shown.isEmpty()) {
        QVERIFY(!label);
        return;
    }
    QVERIFY(label);
    QCOMPARE(label->text(), shown);
    // Asked for at half opacity, and drawn no fainter than reads on the window.
    QVERIFY(qAbs(label->requestedColor().alphaF() -
                 0.5 * namedColor(NamedColor::secondary, label->palette()).alphaF()) < 0.01);
    const QColor window = label->window()->palette().color(QPalette::Window);
    // The text colour may be partly transparent, so it is first laid over the window colour; the
    // contrast is then measured on the colour the eye really sees.
    QVERIFY(contrastRatio(composited(label->textColor(), window), window) >= minimumTextContrast);
}

void TestSettingsScreen::creditsReplaceTheSettings() {
    Screen s;
    QVERIFY(!s.screen->isShowingCredits());
    QVERIFY(!s.visible(QStringLiteral("creditsScreenWidget")));
    s.click(QStringLiteral("creditsButton"));
    QVERIFY(s.screen->isShowingCredits());
    QVERIFY(s.visible(QStringLiteral("creditsScreenWidget")));
    // The credits take the place of the settings, so the scroll area must be gone from view and
    // not merely covered.
    QVERIFY(!s.visible(QStringLiteral("settingsScrollArea")));

    s.click(QStringLiteral("backToSettingsButton"));
    QVERIFY(!s.screen->isShowingCredits());
    QVERIFY(s.visible(QStringLiteral("settingsScrollArea")));

    // Opening the settings again starts on the settings, not the credits.
    s.click(QStringLiteral("creditsButton"));
    // Closed while the credits are open, which is the case where a kept page would show up on
    // reopening.
    s.screen->hide();
    s.screen->show();
    QVERIFY(!s.screen->isShowingCredits());
}

void TestSettingsScreen::columnFitsThePanel() {
    PanelSettings s;
    QWidget *screen = s.screen();
    QVERIFY(screen);
    QVERIFY(screen->isVisible());
    QCOMPARE(s.panel->width(), PanelWindow::panelWidth);
    // A minimum width above the panel's would force the column to be cut or scrolled sideways. The
    // message gives the width that was needed.
    QVERIFY2(screen->minimumSizeHint().width() <= PanelWindow::panelWidth,
             qPrintable(QString::number(screen->minimumSizeHint().width())));
    // The column is as wide as what is seen of it, so its blocks keep equal space on both sides.
    const auto dividers = screen->findChildren<Divider *>();
    // Without this check the loop would pass without testing anything if no dividers were found.
    QVERIFY(!dividers.isEmpty());
    for (const Divider *divider : dividers) {
        if (!divider->isVisible())
            continue;
        const auto [left, right] = s.margins(divider);
        QCOMPARE(right, left);
    }
    auto *priceAlerts =
        screen->findChild<ToggleSwitch *>(QStringLiteral("priceAlertsToggleSwitch"));
    QVERIFY(priceAlerts);
    // The switch's parent is its row. The row must keep 32 on both sides, and the switch must end
    // exactly at the row's right edge, which is why its right margin is compared with the row's.
    const auto [rowLeft, rowRight] = s.margins(priceAlerts->parentWidget());
    QCOMPARE(rowLeft, 32);
    QCOMPARE(rowRight, rowLeft);
    QCOMPARE(s.margins(priceAlerts).second, rowRight);

    // Every picker shows its longest choice whole, inside the padding; a title beside one may
    // take two lines but is never cut.
    for (const QComboBox *picker : screen->findChildren<QComboBox *>()) {
        // Hidden widgets are skipped because their geometry need not have been laid out.
        if (!picker->isVisible())
            continue;
        // The size hint is the width the picker asks for to show its contents; anything narrower
        // would cut them.
        QVERIFY2(picker->width() >= picker->sizeHint().width(), qPrintable(picker->objectName()));
        QVERIFY2(s.margins(picker).second >= 32, qPrintable(picker->objectName()));
    }
    for (const QLabel *label : screen->findChildren<QLabel *>()) {
        // For a wrapping label the needed height depends on the width it was given. A label lower
        // than that loses its last line.
        if (label->isVisible() && label->wordWrap())
            QVERIFY2(label->height() >= label->heightForWidth(label->width()),
                     qPrintable(label->text()));
    }
}

// Creates the application object and runs the slots. The moc file has to be included below because
// classes using Q_OBJECT are defined in this source file and not in a header.
QTEST_MAIN(TestSettingsScreen)
#include "tst_settingsscreen.moc"
