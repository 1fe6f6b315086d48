// The panel builds what it shows when it first shows it: a tray app that is never opened, or
// opened only on one tab, carries no other screens.
#include "core/state/appstate.h"
#include "support/appstateharness.h"
#include "ui/screens/settingsscreen.h"
#include "ui/window/panelwindow.h"

#include <QApplication>
#include <QTest>

using namespace quillmere;

namespace {

// Looks the screens up by object name, the lower-cased tab name plus "ScreenWidget", so
// AppTab::money is searched for as "moneyScreenWidget". The result follows the order of
// allAppTabs, not the order in which the screens were built, which is what lets the tests compare
// whole lists.
QStringList builtTabScreens(const PanelWindow &panel) {
    QStringList names;
    for (AppTab tab : allAppTabs) {
        const QString name = toString(tab).toLower() + QStringLiteral("ScreenWidget");
        if (panel.findChild<QWidget *>(name))
            names.append(name);
    }
    return names;
}

} // namespace

class TestPanelLazy : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void screensAreBuiltOnFirstShow();
    void settingsAreBuiltWhenFirstNeeded();
};

void TestPanelLazy::screensAreBuiltOnFirstShow() {
    AppStateHarness harness;
    harness.makeState();
    // The panel is made only once the key store has answered, so it starts on its tabs and not on
    // the settings.
    QVERIFY(QTest::qWaitFor([&] { return harness.apiKeys->isReady(); }));
    PanelWindow panel(harness.screenContext(), *harness.apiKeys, {});
    QCOMPARE(builtTabScreens(panel), QStringList{QStringLiteral("statusScreenWidget")});
    QVERIFY(!panel.findChild<SettingsScreen *>());

    panel.setCurrentTab(AppTab::money);
    panel.setCurrentTab(AppTab::status);
    // Coming back to money must find the screen built two lines earlier; the count of 1 below
    // would be 2 if each visit built another.
    panel.setCurrentTab(AppTab::money);
    QCOMPARE(builtTabScreens(panel), (QStringList{QStringLiteral("statusScreenWidget"),
                                                  QStringLiteral("moneyScreenWidget")}));
    QCOMPARE(panel.findChildren<QWidget *>(QStringLiteral("moneyScreenWidget")).size(), 1);
}

void TestPanelLazy::settingsAreBuiltWhenFirstNeeded() {
    AppStateHarness harness;
    harness.makeState();
    QVERIFY(QTest::qWaitFor([&] { return harness.apiKeys->isReady(); }));
    PanelWindow panel(harness.screenContext(), *harness.apiKeys, {});
    panel.show();
    QVERIFY(!panel.findChild<SettingsScreen *>());
    panel.setShowSettings(true);
    QVERIFY(panel.isShowingSettingsScreen());
    // Closing must keep the settings screen for the next opening, hence a single one after two
    // openings.
    panel.setShowSettings(false);
    panel.setShowSettings(true);
    QCOMPARE(panel.findChildren<SettingsScreen *>().size(), 1);

    // Without a key the settings are where the panel starts.
    AppStateHarness keyless{QString()};
    keyless.makeState();
    PanelWindow first(keyless.screenContext(), *keyless.apiKeys, {});
    first.show();
    // Here the panel exists before the store has surely answered, so the route to the settings is
    // waited for.
    QVERIFY(QTest::qWaitFor([&] { return keyless.apiKeys->isReady(); }));
    QTRY_VERIFY(first.isShowingSettingsScreen());
}

QTEST_MAIN(TestPanelLazy)
#include "tst_panellazy.moc"
