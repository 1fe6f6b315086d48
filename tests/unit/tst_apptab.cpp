/*
 * Pins the text, icon name and order of the tabs, and the reading of a title back into a tab. Each
 * row of the first table is checked in both directions, tab to text and text to tab. The second
 * table feeds in texts that must give an empty optional rather than a default tab.
 */
#include "core/model/apptab.h"

#include <QTest>

using namespace quillmere;

Q_DECLARE_METATYPE(quillmere::AppTab)

class TestAppTab final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void titlesAndIcons_data();
    void titlesAndIcons();
    void tabBarOrder();
    void unknownTitles_data();
    void unknownTitles();
};

void TestAppTab::titlesAndIcons_data() {
    QTest::addColumn<AppTab>("tab");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("icon");

    QTest::newRow("status") << AppTab::status << QStringLiteral("Status")
                            << QStringLiteral("chart.bar.fill");
    QTest::newRow("travel") << AppTab::travel << QStringLiteral("Travel")
                            << QStringLiteral("airplane");
    QTest::newRow("money") << AppTab::money << QStringLiteral("Money")
                           << QStringLiteral("dollarsign.circle.fill");
    QTest::newRow("attacks") << AppTab::attacks << QStringLiteral("Attacks")
                             << QStringLiteral("bolt.shield.fill");
    QTest::newRow("faction") << AppTab::faction << QStringLiteral("Faction")
                             << QStringLiteral("person.3.fill");
    QTest::newRow("watchlist") << AppTab::watchlist << QStringLiteral("Watchlist")
                               << QStringLiteral("chart.line.uptrend.xyaxis");
}

void TestAppTab::titlesAndIcons() {
    QFETCH(AppTab, tab);
    QFETCH(QString, title);
    QFETCH(QString, icon);
    QCOMPARE(toString(tab), title);
    // Qualified because the fetched local variable icon hides the function of the same name.
    QCOMPARE(quillmere::icon(tab), icon);
    // The lookup returns an optional, so the expected tab is wrapped to match it.
    QCOMPARE(appTabFromString(title), std::optional(tab));
}

void TestAppTab::tabBarOrder() {
    QStringList titles;
    for (auto tab : allAppTabs)
        titles << toString(tab);
    // Compared as a whole list, so a tab added, dropped or moved in allAppTabs fails here.
    QCOMPARE(titles, (QStringList{QStringLiteral("Status"), QStringLiteral("Travel"),
                                  QStringLiteral("Money"), QStringLiteral("Attacks"),
                                  QStringLiteral("Faction"), QStringLiteral("Watchlist")}));
}

void TestAppTab::unknownTitles_data() {
    QTest::addColumn<QString>("text");
    // The lookup neither folds case nor trims: "status" does not find Status, nor "Money " Money.
    QTest::newRow("lower case") << QStringLiteral("status");
    QTest::newRow("trailing space") << QStringLiteral("Money ");
    QTest::newRow("settings is not a tab") << QStringLiteral("Settings");
    QTest::newRow("empty") << QString();
}

void TestAppTab::unknownTitles() {
    QFETCH(QString, text);
    QCOMPARE(appTabFromString(text), std::nullopt);
}

QTEST_GUILESS_MAIN(TestAppTab)
#include "tst_apptab.moc"
