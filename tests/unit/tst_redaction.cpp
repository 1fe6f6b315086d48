#include "core/util/logging.h"

#include <QTest>

using namespace quillmere;

class TestRedaction final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void serverText_data();
    void serverText();
    void addressKeepsEverythingButTheKey();
    void shownTextIsCutAfterRedaction();
};

void TestRedaction::serverText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("knownKey");
    QTest::addColumn<QString>("expected");
    const QString key = QStringLiteral("FAKEKEY0123&#x");
    QTest::newRow("echoed query") << QStringLiteral("Bad request /user/?selections=bars&key=ABC123")
                                  << QString()
                                  << QStringLiteral("Bad request /user/?selections=bars&key=***");
    QTest::newRow("value ends at the next item")
        << QStringLiteral("key=ABC&comment=x") << QString() << QStringLiteral("key=***&comment=x");
    QTest::newRow("upper case, quoted")
        << QStringLiteral(R"(said "KEY=abc" twice: key=def)") << QString()
        << QStringLiteral(R"(said "KEY=***" twice: key=***)");
    QTest::newRow("encoded separator") << QStringLiteral("next=%2Fuser%3Fkey%3DABC123") << QString()
                                       << QStringLiteral("next=%2Fuser%3Fkey%3D***");
    QTest::newRow("known key anywhere") << QStringLiteral("Key FAKEKEY0123&#x is not valid") << key
                                        << QStringLiteral("Key *** is not valid");
    QTest::newRow("known key percent-encoded")
        << QStringLiteral("GET /user/?key=FAKEKEY0123%26%23x HTTP/1.1") << key
        << QStringLiteral("GET /user/?key=*** HTTP/1.1");
    QTest::newRow("nothing to hide")
        << QStringLiteral("Incorrect key") << key << QStringLiteral("Incorrect key");
    QTest::newRow("part of a longer name, mixed-case encoding")
        << QStringLiteral("apikey%3dABC and monkey=XYZ") << QString()
        << QStringLiteral("apikey%3d*** and monkey=***");
    QTest::newRow("value ends at white space, then another")
        << QStringLiteral("key=A\tkey=B") << QString() << QStringLiteral("key=***\tkey=***");
    QTest::newRow("key without a value sign")
        << QStringLiteral("key: ABC, keys=1") << QString() << QStringLiteral("key: ABC, keys=1");
    QTest::newRow("known key in lower case")
        << QStringLiteral("name: fakekey0123&#x") << key << QStringLiteral("name: ***");
    QTest::newRow("known key split by white space")
        << QStringLiteral("FAKE KEY0123&#\nx, FAKEKEY\t0123&#x") << key
        << QStringLiteral("***, ***");
    QTest::newRow("known key encoded, in lower case")
        << QStringLiteral("fakekey0123%26%23x") << key << QStringLiteral("***");
    QTest::newRow("white space before and after stays")
        << QStringLiteral(" FAKEKEY0123&#x ") << key << QStringLiteral(" *** ");
    QTest::newRow("a part of the key stays")
        << QStringLiteral("FAKEKEY0123") << key << QStringLiteral("FAKEKEY0123");
    QTest::newRow("empty value stays")
        << QStringLiteral("...&key=") << QString() << QStringLiteral("...&key=");
}

void TestRedaction::serverText() {
    QFETCH(QString, text);
    QFETCH(QString, knownKey);
    QFETCH(QString, expected);
    QCOMPARE(redactedText(text, knownKey), expected);
}

void TestRedaction::addressKeepsEverythingButTheKey() {
    const QUrl url(QStringLiteral("https://api.invalid/user/?selections=bars&key=SECRET42"));
    const QString shown = redactedUrl(url);
    QVERIFY(!shown.contains(QLatin1String("SECRET42")));
    QVERIFY(shown.startsWith(QLatin1String("https://api.invalid/user/?selections=bars&key=")));
}

// A key right at the cut is masked whole before the text is cut, and a huge server text never
// reaches a screen whole.
void TestRedaction::shownTextIsCutAfterRedaction() {
    const QString key = QStringLiteral("FAKEKEY0123456789");
    const QString text = QString(longestServerText - 5, QLatin1Char('a')) + key;
    const QString shown = shownServerText(text, key);
    QCOMPARE(shown, QString(longestServerText - 5, QLatin1Char('a')) + QStringLiteral("***"));
    QCOMPARE(shownServerText(QString(100'000, QLatin1Char('b'))).size(), longestServerText);
}

QTEST_GUILESS_MAIN(TestRedaction)
#include "tst_redaction.moc"
