// The settings screen says how much of the game's request limit the app is using.
#include "core/state/appstate.h"
#include "support/appstateharness.h"
#include "ui/screens/settingsscreen.h"
#include "ui/widgets/themedlabel.h"

#include <QApplication>
#include <QTest>

using namespace quillmere;

class TestApiUse : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void countsTheRequestsOfTheLastMinute();
};

void TestApiUse::countsTheRequestsOfTheLastMinute() {
    AppStateHarness harness;
    harness.server.setReply(QStringLiteral("user/"),
                            LoopbackReply::fixture(QStringLiteral("user-combined-okay.json")));
    harness.makeState();
    SettingsScreen screen(harness.screenContext(), *harness.apiKeys);
    screen.show();
    auto *label = screen.findChild<ThemedLabel *>(QStringLiteral("apiUseLabel"));
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("API use: 0 requests in the last minute"));

    // One refresh: the user request and the faction request.
    QVERIFY(harness.refresh());
    QTRY_COMPARE(label->text(), QStringLiteral("API use: 2 requests in the last minute"));

    // A minute later they have left the window; the screen says so when it is shown again.
    harness.clock.advance(61);
    screen.hide();
    screen.show();
    QCOMPARE(label->text(), QStringLiteral("API use: 0 requests in the last minute"));
}

QTEST_MAIN(TestApiUse)
#include "tst_apiuse.moc"
