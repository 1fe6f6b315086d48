// `quillmere --demo`: the sample data reads as a live account, every part of the app has data,
// and nothing is written to the user's folders.
#include "app/demo/demonetworksession.h"
#include "app/demo/demoservices.h"
#include "core/model/accountdetails.h"
#include "core/model/appearancemode.h"
#include "core/model/tornresponse.h"
#include "core/state/appparts.h"
#include "core/state/menubarlabel.h"
#include "support/dbussandbox.h"
#include "support/fakeclock.h"
#include "ui/style/appearance.h"
#include "ui/window/panelwindow.h"

#include <QApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPixmap>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <algorithm>

#include <grp.h>
#include <unistd.h>

using namespace quillmere;

namespace {

// Every file and folder under the user's home and XDG folders, with size and modification time.
QStringList userFolderTree() {
    QStringList entries;
    for (const char *variable :
         {"HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        const QString root = qEnvironmentVariable(variable);
        if (root.isEmpty())
            continue;
        QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            entries.append(info.filePath() + QLatin1Char(' ') + QString::number(info.size()) +
                           QLatin1Char(' ') +
                           QString::number(info.lastModified().toMSecsSinceEpoch()));
        }
    }
    entries.sort();
    return entries;
}

TornResponse decodedAt(const DemoNetworkSession &session, const QDateTime &now) {
    return decodeTornResponse(session.userReply(now)).value_or(TornResponse{});
}

} // namespace

class TestDemo : public QObject {
    Q_OBJECT
    // Folders of our own: other tests of the run write to the shared ones at the same time.
    QTemporaryDir m_home;
private Q_SLOTS:
    void initTestCase();
    void sampleRunsLive();
    void everyPartHasDataAndNothingIsWritten();
    void soundsWriteNothing();
    void quietHoursHoldItsNotifications();
    void withoutItsFolderTheDemoStops();
};

void TestDemo::initTestCase() {
    QVERIFY(m_home.isValid());
    for (const char *variable :
         {"HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        const QString folder = m_home.filePath(QString::fromLatin1(variable));
        QVERIFY(QDir().mkpath(folder));
        qputenv(variable, folder.toLocal8Bit());
    }
}

void TestDemo::sampleRunsLive() {
    FakeClock clock;
    const DemoNetworkSession session(clock);
    const QDateTime start = clock.now();

    const TornResponse first = decodedAt(session, start.addSecs(10));
    QVERIFY(first.name);
    QVERIFY(first.travel && first.travel->isTraveling());
    QCOMPARE(first.travel->remainingSeconds(start.addSecs(10), start.addSecs(10)), 11 * 60 - 10);
    QVERIFY(first.chain && first.chain->isActive());
    QVERIFY(first.unreadMessagesCount() > 0);
    QVERIFY(!first.recentEvents().isEmpty());
    // Events happened before the reply, not in 1970.
    QVERIFY(first.recentEvents().constFirst().timestamp > start.toSecsSinceEpoch() - 3600);

    // Energy fills in the second minute and is spent again in the third: one "full" a minute.
    QVERIFY(first.energy->current < first.energy->maximum);
    const TornResponse second = decodedAt(session, start.addSecs(70));
    QCOMPARE(second.energy->current, second.energy->maximum);
    const TornResponse third = decodedAt(session, start.addSecs(130));
    QVERIFY(third.energy->current < third.energy->maximum);

    // After landing the player stays abroad a while, then flies again.
    const TornResponse landed = decodedAt(session, start.addSecs(12 * 60));
    QVERIFY(landed.travel->isAbroad() && !landed.travel->isTraveling());
    const TornResponse again = decodedAt(session, start.addSecs(17 * 60));
    QVERIFY(again.travel->isTraveling());
    // The chain never stands still and never breaks.
    const qint64 chainNow = first.chain->timeoutRemaining(start.addSecs(10), start.addSecs(10));
    const TornResponse later = decodedAt(session, start.addSecs(40));
    QCOMPARE(later.chain->timeoutRemaining(start.addSecs(40), start.addSecs(40)), chainNow - 30);
    QVERIFY(chainNow > 0);

    // A bank term matures eight minutes in; then there is none.
    const auto bank = [&session](const QDateTime &now) {
        return extractAccountDetails(session.userReply(now)).money.value_or(MoneyData{}).cityBank;
    };
    QVERIFY(bank(start.addSecs(10)));
    QCOMPARE(bank(start.addSecs(10))->timeLeft, 8 * 60 - 10);
    QCOMPARE(bank(start.addSecs(8 * 60)), std::nullopt);
}

void TestDemo::everyPartHasDataAndNothingIsWritten() {
    const QStringList before = userFolderTree();
    {
        // A fixed clock: the pictures scripts/screenshots keeps come out the same on every run.
        const FakeClock clock(QDateTime(QDate(2026, 3, 14), QTime(18, 20), QTimeZone::utc()));
        DemoServices services(&clock);
        AppState &state = services.appState();
        AppParts &parts = services.parts();
        const ScreenContext context{
            state,           services.urlOpener(), services.settings(), services.clock(),
            services.site(), services.tick(),      parts.shortcuts,     services.loginItem(),
            parts.watchlist, parts.feedback,       services.config(),   &services.history()};
        PanelWindow panel(context, services.apiKeys(), {});
        panel.setHeaderBadge(QStringLiteral("Demo"));
        panel.setPopup(false);
        panel.show();
        QTRY_VERIFY_WITH_TIMEOUT(state.lastUpdated().isValid() && !state.isLoading(), 10000);
        QVERIFY(!state.errorMsg());
        QVERIFY(state.data() && state.data()->name);
        QVERIFY(state.moneyData() && state.moneyData()->cityBank);
        QVERIFY(state.battleStats() && state.battleStats()->total > 0);
        QVERIFY(state.recentAttacks() && state.recentAttacks()->size() >= 5);
        QTRY_VERIFY_WITH_TIMEOUT(state.factionData().has_value(), 5000);
        QCOMPARE(state.watchlistItems().size(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(state.watchlistItems().cbegin(),
                                             state.watchlistItems().cend(),
                                             [](const auto &item) { return item.lowestPrice > 0; }),
                                 5000);
        // Each sample item is priced on its own market.
        QVERIFY(state.watchlistItems().at(0).lowestPrice !=
                state.watchlistItems().at(1).lowestPrice);
        QVERIFY(menuBarContent(state.data(), state.errorMsg(), state.travelSecondsRemaining())
                    .text.has_value());
        auto *badge = panel.findChild<QWidget *>(QStringLiteral("headerBadgeLabel"));
        QVERIFY(badge && badge->isVisible());
        // With QUILLMERE_SCREENSHOT_DIR set (scripts/screenshots), each tab is kept as a picture
        // in the light and the dark appearance.
        const QString shots = qEnvironmentVariable("QUILLMERE_SCREENSHOT_DIR");
        for (AppearanceMode mode : {AppearanceMode::light, AppearanceMode::dark}) {
            applyAppearance(*qApp, mode);
            for (AppTab tab : allAppTabs) {
                panel.setCurrentTab(tab);
                QCoreApplication::processEvents();
                const QPixmap picture = panel.grab();
                QVERIFY(!picture.isNull());
                if (!shots.isEmpty()) {
                    const QString name =
                        QStringLiteral("demo-%1-%2.png")
                            .arg(toString(tab).toLower(), toString(mode).toLower());
                    QVERIFY(picture.save(QDir(shots).filePath(name)));
                }
            }
        }
    }
    QCOMPARE(userFolderTree(), before);
}

// A sound (the demo plays one whenever the notification server plays none) leaves nothing
// under HOME either: libcanberra's theme cache goes to the demo's own folder.
void TestDemo::soundsWriteNothing() {
    const QStringList before = userFolderTree();
    {
        DemoServices services;
        services.sound().playEventId(QStringLiteral("bell"));
        services.sound().playEventId(QStringLiteral("message-new-instant"));
    }
    QCOMPARE(qEnvironmentVariable("XDG_CACHE_HOME"),
             m_home.filePath(QStringLiteral("XDG_CACHE_HOME")));
    QCOMPARE(userFolderTree(), before);
}

// The demo's notifications keep quiet hours like the app's: held while the range lasts, then one
// summary, all in the demo's own folder.
void TestDemo::quietHoursHoldItsNotifications() {
    DBusSandbox bus;
    QString error;
    QVERIFY2(bus.start(&error), qPrintable(error));
    QVERIFY2(bus.startNotificationServer(QStringLiteral("actions body sound"), &error),
             qPrintable(error));
    const QStringList before = userFolderTree();
    {
        FakeClock clock(QDateTime(QDate(2026, 3, 14), QTime(23, 30), QTimeZone::utc()));
        // The range is read in the system's zone: from half an hour before now to an hour after.
        const QTime local = clock.now().toLocalTime().time();
        const int minute = local.hour() * 60 + local.minute();
        const QDateTime end = clock.now().addSecs(3600);
        DemoServices services(&clock, bus.connection());
        services.settings().setFlag(keys::quietHours, true);
        services.settings().setNumber(keys::quietHoursStart, (minute + 1440 - 30) % 1440);
        services.settings().setNumber(keys::quietHoursEnd, (minute + 60) % 1440);
        AppState &state = services.appState();
        QSignalSpy finished(&state, &AppState::refreshFinished);
        state.startPollingAtLaunch();
        QTRY_VERIFY_WITH_TIMEOUT(state.lastUpdated().isValid() && !state.isLoading(), 10000);
        // Energy fills in the second minute.
        clock.advance(70);
        finished.clear();
        state.fetchData();
        QVERIFY(finished.wait(10000));
        QTRY_VERIFY_WITH_TIMEOUT(!services.heldAlerts().held().isEmpty(), 5000);
        QStringList heldTitles;
        for (const HeldAlert &alert : services.heldAlerts().held())
            heldTitles.append(alert.title);
        QVERIFY2(heldTitles.contains(QStringLiteral("Energy 100%! ⚡️")),
                 qPrintable(heldTitles.join(QStringLiteral(", "))));
        // Listed as it happened, shown nowhere.
        QVERIFY(!services.recentAlerts().entries().isEmpty());
        auto *notifier = static_cast<DBusNotifier *>(&services.notifier());
        bool settled = false;
        notifier->requestPermission([&settled] { settled = true; });
        QVERIFY(QTest::qWaitFor([&settled] { return settled; }, 5000));
        // The flight's scheduled warnings come due at night as well.
        clock.advance(20 * 60);
        notifier->replanAlerts();
        settled = false;
        notifier->requestPermission([&settled] { settled = true; });
        QVERIFY(QTest::qWaitFor([&settled] { return settled; }, 5000));
        QCOMPARE(bus.methodCalls(QStringLiteral("Notify")).size(), 0);
        heldTitles.clear();
        for (const HeldAlert &alert : services.heldAlerts().held())
            heldTitles.append(alert.title);
        // The bank term matured at eight minutes.
        QVERIFY2(heldTitles.contains(QStringLiteral("Bank Investment Ready")),
                 qPrintable(heldTitles.join(QStringLiteral(", "))));
        QVERIFY(QFileInfo(services.heldAlerts().filePath()).exists());

        // The range ends: one summary of what was held.
        clock.set(end);
        notifier->replanAlerts();
        const auto summaries = [&bus] {
            QList<QVariantList> found;
            for (const QVariantList &call : bus.methodCalls(QStringLiteral("Notify"))) {
                if (call.at(3).toString() == QLatin1String("While You Were Away"))
                    found.append(call);
            }
            return found;
        };
        QTRY_COMPARE_WITH_TIMEOUT(summaries().size(), 1, 5000);
        const QString body = summaries().constFirst().at(4).toString();
        QVERIFY2(body.contains(QStringLiteral("Energy 100%! ⚡️")), qPrintable(body));
        QVERIFY2(body.contains(QStringLiteral("Landing Soon!")), qPrintable(body));
        QVERIFY(services.heldAlerts().held().isEmpty());
    }
    // The held list lived in the demo's folder.
    QCOMPARE(userFolderTree(), before);
}

// With no temporary folder to be had, the demo's paths would be empty and its files, with the
// narrowing of their folder, would land in "/": it says why and stops instead.
void TestDemo::withoutItsFolderTheDemoStops() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A plain file where the temporary folder should be.
    const QString blocked = dir.filePath(QStringLiteral("tmp"));
    QFile file(blocked);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QProcess demo;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), blocked);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    demo.setProcessEnvironment(environment);
    // As nobody, so a demo that went on anyway could change nothing in "/".
    demo.setChildProcessModifier([] {
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(127);
    });
    demo.start(QStringLiteral(QUILLMERE_BINARY), {QStringLiteral("--demo")});
    QVERIFY(demo.waitForStarted());
    const bool stopped = demo.waitForFinished(30000);
    if (!stopped) {
        demo.kill();
        demo.waitForFinished();
    }
    QVERIFY2(stopped, "the demo ran without a folder of its own");
    QCOMPARE(demo.exitStatus(), QProcess::NormalExit);
    QCOMPARE(demo.exitCode(), 1);
    QVERIFY2(demo.readAllStandardError().contains("the demo could not make its folder"),
             "no reason given");
}

QTEST_MAIN(TestDemo)
#include "tst_demo.moc"
