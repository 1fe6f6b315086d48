/*
 * Checks that stored text turns into a mode and back, and that the list of modes has a fixed
 * order; each data row carries a text, the mode it must give and whether that text is the mode's
 * own spelling.
 */
#include "core/model/appearancemode.h"

#include <QTest>

using namespace quillmere;

// Stands outside the namespace because the macro specialises a Qt template.
Q_DECLARE_METATYPE(quillmere::AppearanceMode)

class TestAppearanceMode final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void storedText_data();
    void storedText();
    void pickerOrder();
};

void TestAppearanceMode::storedText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<AppearanceMode>("mode");
    QTest::addColumn<bool>("canonical");

    QTest::newRow("System") << QStringLiteral("System") << AppearanceMode::system << true;
    QTest::newRow("Light") << QStringLiteral("Light") << AppearanceMode::light << true;
    QTest::newRow("Dark") << QStringLiteral("Dark") << AppearanceMode::dark << true;
    QTest::newRow("lower-case dark is unknown")
        << QStringLiteral("dark") << AppearanceMode::system << false;
    QTest::newRow("unknown text") << QStringLiteral("Sepia") << AppearanceMode::system << false;
    QTest::newRow("empty") << QString() << AppearanceMode::system << false;
}

void TestAppearanceMode::storedText() {
    QFETCH(QString, text);
    QFETCH(AppearanceMode, mode);
    QFETCH(bool, canonical);
    // Compared as text: QCOMPARE would pick up our toString() for the enum itself.
    QCOMPARE(toString(appearanceModeFromString(text)), toString(mode));
    // Text that falls back to system cannot make the round trip: "dark" gives system, which prints
    // as "System".
    if (canonical)
        QCOMPARE(toString(mode), text);
}

void TestAppearanceMode::pickerOrder() {
    QStringList texts;
    for (auto mode : allAppearanceModes)
        texts << toString(mode);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    QCOMPARE(texts, (QStringList{QStringLiteral("System"), QStringLiteral("Light"),
                                 QStringLiteral("Dark")}));
}

QTEST_GUILESS_MAIN(TestAppearanceMode)
#include "tst_appearancemode.moc"
