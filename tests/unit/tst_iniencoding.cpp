// The settings file we write must read back through Qt's INI reader exactly as it was held:
// every text, however awkward, and the keys and values of other sections and other programs.
#include "core/settings/iniencoding.h"
#include "core/settings/inirepair.h"

#include <QFile>
#include <QPoint>
#include <QRandomGenerator>
#include <QRect>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace quillmere;

using Values = QMap<QString, QVariant>;
Q_DECLARE_METATYPE(Values)

namespace {

// Through a file of its own each time: Qt's readers cache what they read by path.
Values readBack(const QByteArray &bytes, const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    file.close();
    const QSettings reader(path, QSettings::IniFormat);
    if (reader.status() != QSettings::NoError)
        return {{QStringLiteral("readError"), int(reader.status())}};
    Values values;
    for (const QString &key : reader.allKeys())
        values.insert(key, reader.value(key));
    return values;
}

} // namespace

class TestIniEncoding final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsBackAsWritten_data() {
        QTest::addColumn<Values>("values");
        const auto text = [](const QString &value) {
            return Values{{QStringLiteral("preferredBrowser"), value}};
        };
        QTest::newRow("plain words") << text(QStringLiteral("Firefox"));
        QTest::newRow("empty") << text(QString());
        QTest::newRow("commas, quotes and a semicolon")
            << text(QStringLiteral("Brave, \"nightly\"; x=1"));
        QTest::newRow("spaces at both ends") << text(QStringLiteral("  Dark "));
        QTest::newRow("backslashes") << text(QStringLiteral("C:\\Program Files\\x\\"));
        QTest::newRow("line breaks and tabs") << text(QStringLiteral("one\ntwo\r\n\tthree"));
        QTest::newRow("control characters before hex digits")
            << text(QStringLiteral("a") + QChar(1) + QStringLiteral("beef") + QChar(0x1f) +
                    QStringLiteral("9"));
        QTest::newRow("comment marks") << text(QStringLiteral("#not a comment ;nor this"));
        QTest::newRow("leading at") << text(QStringLiteral("@ByteArray(not bytes)"));
        QTest::newRow("non-ASCII") << text(QStringLiteral("Ünïcödé 🦊 ブラウザ"));
        QTest::newRow("non-ASCII in quotes") << text(QStringLiteral("🦊, \"ブラウザ\"🦊"));
        QTest::newRow("numbers and flags as texts")
            << Values{{QStringLiteral("refreshInterval"), QStringLiteral("120")},
                      {QStringLiteral("reduceTransparency"), QStringLiteral("true")}};
        QTest::newRow("a list, as a hand-edited comma text reads") << Values{
            {QStringLiteral("appearanceMode"),
             QStringList{QStringLiteral("Dark"), QStringLiteral(" x, y"), QStringLiteral("@z")}}};
        QTest::newRow("bytes") << Values{
            {QStringLiteral("blob"), QByteArray("\x00\x01\xff\"\\,abc\n", 10)}};
        QTest::newRow("other sections and odd keys")
            << Values{{QStringLiteral("refreshInterval"), QStringLiteral("60")},
                      {QStringLiteral("Window/geometry"), QStringLiteral("10,20")},
                      {QStringLiteral("Other Program/key with spaces"), QStringLiteral("v")},
                      {QStringLiteral("Deep/er/still"), QStringLiteral("w")},
                      {QStringLiteral("Ünï/kéy"), QStringLiteral("u")}};
        QTest::newRow("values of other types")
            << Values{{QStringLiteral("rect"), QRect(1, 2, 3, 4)},
                      {QStringLiteral("point"), QPoint(-5, 6)},
                      {QStringLiteral("number"), QVariant(3.25)}};
    }

    void readsBackAsWritten() {
        QFETCH(Values, values);
        QTemporaryDir dir;
        const QByteArray bytes = iniencoding::encode(values);
        const Values back = readBack(bytes, dir.filePath(QStringLiteral("a.conf")));
        QCOMPARE(back.keys(), values.keys());
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            QVERIFY2(back.value(it.key()) == it.value(),
                     qPrintable(it.key() + QStringLiteral(" in\n") + QString::fromUtf8(bytes)));
        // Also the start-up check of hand edits takes it for sound.
        QVERIFY2(inirepair::looksSound(bytes, {QStringLiteral("preferredBrowser"),
                                               QStringLiteral("refreshInterval")}),
                 bytes.constData());
    }

    // Texts drawn from everything the reader treats specially, in every order.
    void randomTextsReadBack_data() {
        QTest::addColumn<quint32>("seed");
        for (const quint32 seed : {1u, 2u, 3u, 19u, 2026u})
            QTest::addRow("seed %u", seed) << seed;
    }

    void randomTextsReadBack() {
        QFETCH(quint32, seed);
        // Whole characters: texts the reader gives never hold half of a surrogate pair.
        QStringList alphabet;
        for (const QChar c : QStringLiteral(" \t\r\n\\\"',;=#@%[]()0123456789abcdefxXuUé€"))
            alphabet.append(QString(c));
        for (const char16_t c : {u'\0', u'\x01', u'\x1f', u'\x7f'})
            alphabet.append(QString(QChar(c)));
        alphabet.append(QStringLiteral("🦊"));
        QRandomGenerator random(seed);
        const auto randomText = [&] {
            QString text;
            const int length = random.bounded(12);
            for (int i = 0; i < length; ++i)
                text += alphabet.at(random.bounded(alphabet.size()));
            return text;
        };
        QTemporaryDir dir;
        for (int round = 0; round < 20; ++round) {
            Values values;
            for (int n = 0; n < 20; ++n) {
                values.insert(QStringLiteral("text%1").arg(n), randomText());
                values.insert(QStringLiteral("More/list%1").arg(n),
                              QStringList{randomText(), randomText(), QStringLiteral("x")});
            }
            const QByteArray bytes = iniencoding::encode(values);
            const Values back =
                readBack(bytes, dir.filePath(QStringLiteral("r%1.conf").arg(round)));
            QCOMPARE(back.keys(), values.keys());
            for (auto it = values.cbegin(); it != values.cend(); ++it) {
                QVERIFY2(back.value(it.key()) == it.value(),
                         qPrintable(it.key() + QStringLiteral(" in\n") + QString::fromUtf8(bytes)));
            }
        }
    }

    void ourKeysSitInGeneral() {
        const QByteArray bytes =
            iniencoding::encode({{QStringLiteral("refreshInterval"), 30},
                                 {QStringLiteral("reduceTransparency"), true}});
        QCOMPARE(bytes, QByteArray("[General]\nreduceTransparency=true\nrefreshInterval=30\n"));
    }
};

QTEST_GUILESS_MAIN(TestIniEncoding)
#include "tst_iniencoding.moc"
