// The icon font compiled into the program: only the glyphs the symbol table uses, stored so it
// can be registered from the program's own bytes.
#include "ui/style/symbols.h"

#include <QApplication>
#include <QFile>
#include <QFontInfo>
#include <QRawFont>
#include <QResource>
#include <QSet>
#include <QTest>

using namespace quillmere;

namespace {

const QString systemFontFile =
    QStringLiteral("/usr/share/fonts/truetype/materialdesignicons-webfont/"
                   "materialdesignicons-webfont.ttf");

QSet<char32_t> tableCodePoints() {
    QSet<char32_t> codes;
    for (const QString &name : allSymbolNames()) {
        for (char32_t code : symbolCodePoints(name))
            codes.insert(code);
    }
    return codes;
}

} // namespace

class TestIconFont : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void storedUncompressed() {
        const QResource resource(symbolFontResourcePath());
        QVERIFY(resource.isValid());
        QCOMPARE(resource.compressionAlgorithm(), QResource::NoCompression);
        const QRawFont raw(QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()),
                                                   qsizetype(resource.size())),
                           24);
        QVERIFY(raw.isValid());
        QCOMPARE(QFontInfo(symbolFont(24)).family(), raw.familyName());
    }

    void holdsExactlyTheTableGlyphs() {
        QFile embeddedFile(symbolFontResourcePath());
        QVERIFY(embeddedFile.open(QIODevice::ReadOnly));
        const QRawFont embedded(embeddedFile.readAll(), 24);
        QFile fullFile(systemFontFile);
        QVERIFY2(fullFile.open(QIODevice::ReadOnly), "fonts-materialdesignicons-webfont missing");
        const QRawFont full(fullFile.readAll(), 24);
        QVERIFY(embedded.isValid() && full.isValid());

        const QSet<char32_t> wanted = tableCodePoints();
        QVERIFY(!wanted.isEmpty());
        for (char32_t code : wanted)
            QVERIFY2(embedded.supportsCharacter(code), qPrintable(QString::number(code, 16)));
        // Every other icon of the full font is left out.
        int leftOut = 0;
        for (char32_t code = 0xF001; code < 0xF800; ++code) {
            if (wanted.contains(code) || !full.supportsCharacter(code))
                continue;
            QVERIFY2(!embedded.supportsCharacter(code), qPrintable(QString::number(code, 16)));
            ++leftOut;
        }
        QVERIFY(leftOut > 1000);
        QVERIFY(embeddedFile.size() * 10 < fullFile.size());
    }
};

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    TestIconFont test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_iconfont.moc"
