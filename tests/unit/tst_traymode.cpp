#include "app/traymode.h"

#include <QTest>

using namespace quillmere;

Q_DECLARE_METATYPE(quillmere::TrayEnvironment)
Q_DECLARE_METATYPE(quillmere::TrayMode)

namespace {

TrayEnvironment environment(bool demo, bool bus, bool watcher, bool classic, bool placesItself) {
    return TrayEnvironment{demo, bus, watcher, classic, placesItself};
}

// makeItem, makeClassicIcon, ordinaryWindow, openWindowAtStart, quitOnLastWindowClosed, popup
TrayMode mode(bool item, bool classic, bool window, bool open, bool quit, bool popup) {
    return TrayMode{item, classic, window, open, quit, popup};
}

} // namespace

class TestTrayMode : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void atStart_data();
    void atStart();
    void afterRegistration_data();
    void afterRegistration();
};

void TestTrayMode::atStart_data() {
    QTest::addColumn<TrayEnvironment>("environment");
    QTest::addColumn<TrayMode>("expected");
    // demo, bus, watcher, classic tray, window places itself
    QTest::newRow("panel with a watcher, X11") << environment(false, true, true, false, true)
                                               << mode(true, false, false, false, false, true);
    QTest::newRow("panel with a watcher, Wayland") << environment(false, true, true, false, false)
                                                   << mode(true, false, false, false, false, false);
    QTest::newRow("no watcher, classic tray") << environment(false, true, false, true, true)
                                              << mode(true, true, false, false, false, true);
    QTest::newRow("no tray at all (GNOME without the extension)")
        << environment(false, true, false, false, true)
        << mode(true, false, true, true, true, false);
    QTest::newRow("no session bus, classic tray") << environment(false, false, false, true, true)
                                                  << mode(false, true, false, false, false, true);
    QTest::newRow("no session bus, no tray") << environment(false, false, false, false, false)
                                             << mode(false, false, true, true, true, false);
    QTest::newRow("demo beside a panel")
        << environment(true, true, true, false, true) << mode(true, false, true, true, true, false);
}

void TestTrayMode::atStart() {
    QFETCH(TrayEnvironment, environment);
    QFETCH(TrayMode, expected);
    QCOMPARE(trayModeAtStart(environment), expected);
}

void TestTrayMode::afterRegistration_data() {
    QTest::addColumn<TrayEnvironment>("environment");
    QTest::addColumn<TrayMode>("expected");
    QTest::newRow("ordinary window goes into the tray")
        << environment(false, true, false, false, true)
        << mode(true, false, false, true, false, true);
    QTest::newRow("classic icon gives way, Wayland")
        << environment(false, true, false, true, false)
        << mode(true, false, false, false, false, false);
    QTest::newRow("already in the tray") << environment(false, true, true, false, true)
                                         << mode(true, false, false, false, false, true);
    QTest::newRow("demo keeps its window") << environment(true, true, false, false, true)
                                           << mode(true, false, true, true, true, false);
}

void TestTrayMode::afterRegistration() {
    QFETCH(TrayEnvironment, environment);
    QFETCH(TrayMode, expected);
    QCOMPARE(trayModeAfterRegistration(trayModeAtStart(environment), environment), expected);
}

QTEST_GUILESS_MAIN(TestTrayMode)
#include "tst_traymode.moc"
