/*
 * Checks tray icon drawing in three stages: turning an image into the bytes handed to a tray host,
 * rendering a symbol at the panel sizes, and the built-in outlines the symbols are drawn from.
 * Byte conversion is compared exactly, while rendered icons are measured with spreadOf(), which
 * tolerates antialiasing. The installed icon font is loaded once in initTestCase() and serves as
 * the reference for the outline comparison. The last test follows symbol names through the symbol
 * table to an outline, tying the two tables together.
 */
#include "platform/tray/symboloutlines.h"
#include "platform/tray/trayiconrenderer.h"
#include "ui/style/symbols.h"

#include <QFontDatabase>
#include <QImage>
#include <QPainterPath>
#include <QTest>

#include <cmath>
#include <utility>

using namespace quillmere;

namespace {

const QString iconFontFile = QStringLiteral("/usr/share/fonts/truetype/materialdesignicons-webfont/"
                                            "materialdesignicons-webfont.ttf");
// Glyphs of Material Design Icons 1.6 that the tray draws: "flash" (the program's bolt),
// "airplane", "alert" and "earth".
constexpr char32_t flashGlyph = 0xF241;
constexpr char32_t trayGlyphs[] = {flashGlyph, 0xF01D, 0xF026, 0xF1E7};

// The bounds are inclusive pixel indexes and mean something only when anyVisible is true. A
// picture can be both light and dark, or neither if its visible pixels are all mid-toned.
struct PixelSpread {
    bool anyVisible = false;
    bool light = false;
    bool dark = false;
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};

// Where the visible pixels are, and whether some are light and some dark.
PixelSpread spreadOf(const QImage &image) {
    PixelSpread spread;
    // Bounds start inside out, so the first visible pixel sets all four. A blank 22-pixel image
    // keeps left 22 and right -1.
    spread.left = image.width();
    spread.top = image.height();
    spread.right = -1;
    spread.bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Pixels less than about half covered are skipped, so a faint antialiased fringe does
            // not widen the bounds or count as light or dark.
            if (c.alpha() < 128) {
                continue;
            }
            spread.anyVisible = true;
            spread.left = std::min(spread.left, x);
            spread.right = std::max(spread.right, x);
            spread.top = std::min(spread.top, y);
            spread.bottom = std::max(spread.bottom, y);
            const int lightness = c.lightness();
            // Lightness runs from 0 to 255. The gap between 80 and 200 keeps blended pixels, where
            // fill meets edge, from counting as either.
            spread.light = spread.light || lightness > 200;
            spread.dark = spread.dark || lightness < 80;
        }
    }
    return spread;
}

} // namespace

// Qt Test calls initTestCase() before the tests, and each "_data" slot feeds the test of the same
// name.
class TestTrayIconRenderer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void pixelBytes_data();
    void pixelBytes();
    void pixelsRowByRow();
    void nullImageGivesEmptyPixmap();

    void rendersEveryPanelSize_data();
    void rendersEveryPanelSize();
    void missingGlyphStillVisible();
    void outlinedLeavesInsideClear();
    void builtInOutlinesMatchTheFont();
    void everyTraySymbolIsBuiltIn();

private:
    // Set in initTestCase(). The outline test works on a copy, so size and hinting set there do
    // not stick.
    QFont m_iconFont;
};

void TestTrayIconRenderer::initTestCase() {
    const int id = QFontDatabase::addApplicationFont(iconFontFile);
    // A failure here stops the whole run: Qt Test skips the test functions when initTestCase()
    // fails. The id is also checked before it is used to look up the family name.
    QVERIFY2(id >= 0, "the icon font package is missing (fonts-materialdesignicons-webfont)");
    m_iconFont = QFont(QFontDatabase::applicationFontFamilies(id).constFirst());
}

// One-pixel images in several formats, with the expected bytes written as alpha, red, green, blue.
void TestTrayIconRenderer::pixelBytes_data() {
    QTest::addColumn<QImage>("image");
    QTest::addColumn<QByteArray>("bytes");

    QImage straight(1, 1, QImage::Format_ARGB32);
    // qRgba takes alpha last but the output puts it first: 12 34 56 with alpha 78 becomes
    // 78123456.
    straight.setPixel(0, 0, qRgba(0x12, 0x34, 0x56, 0x78));
    QTest::newRow("ARGB32") << straight << QByteArray::fromHex("78123456");

    QImage opaquePremultiplied(1, 1, QImage::Format_ARGB32_Premultiplied);
    // At full alpha, premultiplied and straight colours are equal, so the bytes must pass through
    // unchanged.
    opaquePremultiplied.setPixel(0, 0, qRgba(0x10, 0x20, 0x30, 0xff));
    QTest::newRow("premultiplied, opaque")
        << opaquePremultiplied << QByteArray::fromHex("ff102030");

    // Hosts expect straight alpha: a half-covered white pixel stays white, not grey.
    QImage halfWhite(1, 1, QImage::Format_ARGB32_Premultiplied);
    // setPixel stores the value as given, already premultiplied. Undoing that gives 0x80 * 255 /
    // 0x80 = 255 per channel, while alpha stays 0x80.
    halfWhite.setPixel(0, 0, qRgba(0x80, 0x80, 0x80, 0x80));
    QTest::newRow("premultiplied, half covered") << halfWhite << QByteArray::fromHex("80ffffff");

    // This format has no alpha channel of its own, so the output must supply ff.
    QImage noAlpha(1, 1, QImage::Format_RGB32);
    noAlpha.setPixel(0, 0, qRgb(0x44, 0x55, 0x66));
    QTest::newRow("RGB32 is opaque") << noAlpha << QByteArray::fromHex("ff445566");

    // Three bytes per pixel in, four out: the alpha byte has to be added in front.
    QImage packed(1, 1, QImage::Format_RGB888);
    packed.setPixelColor(0, 0, QColor(0xab, 0xcd, 0xef));
    QTest::newRow("RGB888") << packed << QByteArray::fromHex("ffabcdef");
}

void TestTrayIconRenderer::pixelBytes() {
    QFETCH(QImage, image);
    QFETCH(QByteArray, bytes);

    const SniIconPixmap pixmap = TrayIconRenderer::toIconPixmap(image);
    QCOMPARE(pixmap.width, 1);
    QCOMPARE(pixmap.height, 1);
    // Compared as hex, so a mismatch prints readable digits instead of raw bytes.
    QCOMPARE(pixmap.bytes.toHex(), bytes.toHex());
}

void TestTrayIconRenderer::pixelsRowByRow() {
    // Width and height differ and the bytes count upwards, so swapped dimensions, columns taken
    // for rows or a wrong channel order would show.
    QImage image(3, 2, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(0x01, 0x02, 0x03, 0xff));
    image.setPixel(1, 0, qRgba(0x04, 0x05, 0x06, 0xff));
    image.setPixel(2, 0, qRgba(0x07, 0x08, 0x09, 0xff));
    image.setPixel(0, 1, qRgba(0x0a, 0x0b, 0x0c, 0xff));
    image.setPixel(1, 1, qRgba(0x0d, 0x0e, 0x0f, 0xff));
    // A fully transparent pixel still takes its four bytes; dropping it would shorten the row.
    image.setPixel(2, 1, qRgba(0, 0, 0, 0));

    const SniIconPixmap pixmap = TrayIconRenderer::toIconPixmap(image);
    QCOMPARE(pixmap.width, 3);
    QCOMPARE(pixmap.height, 2);
    // Hex text, one pixel per line: 3 * 2 pixels at 4 bytes make 24 bytes, with no padding between
    // rows.
    QCOMPARE(pixmap.bytes.toHex(), QByteArray("ff010203"
                                              "ff040506"
                                              "ff070809"
                                              "ff0a0b0c"
                                              "ff0d0e0f"
                                              "00000000"));
}

void TestTrayIconRenderer::nullImageGivesEmptyPixmap() {
    // A null image has no pixels to read; the result is a zero-sized pixmap, not an error.
    const SniIconPixmap pixmap = TrayIconRenderer::toIconPixmap(QImage());
    QCOMPARE(pixmap.width, 0);
    QCOMPARE(pixmap.height, 0);
    QVERIFY(pixmap.bytes.isEmpty());
}

void TestTrayIconRenderer::rendersEveryPanelSize_data() {
    QTest::addColumn<uint>("codePoint");
    // The code point travels as uint, hence the casts in the rows.
    QTest::addColumn<TrayIconRenderer::GlyphStyle>("style");

    QTest::newRow("bolt") << uint(flashGlyph) << TrayIconRenderer::GlyphStyle::Filled;
    QTest::newRow("bolt, outlined") << uint(flashGlyph) << TrayIconRenderer::GlyphStyle::Outlined;
    QTest::newRow("airplane") << uint(0xF01D) << TrayIconRenderer::GlyphStyle::Filled;
    // An ordinary letter has no built-in outline, so this row sends the fallback dot through the
    // same size, colour and centring checks.
    QTest::newRow("no outline: the dot") << uint('W') << TrayIconRenderer::GlyphStyle::Filled;
}

void TestTrayIconRenderer::rendersEveryPanelSize() {
    QFETCH(uint, codePoint);
    QFETCH(TrayIconRenderer::GlyphStyle, style);

    const QList<QImage> images = TrayIconRenderer::renderSymbol(codePoint, style);
    QCOMPARE(images.size(), 4);
    // The order matters too: images are matched to these sizes by index.
    const QList<int> sizes{16, 22, 24, 32};
    for (int i = 0; i < images.size(); ++i) {
        const QImage &image = images.at(i);
        const int size = sizes.at(i);
        QCOMPARE(image.size(), QSize(size, size));
        QCOMPARE(image.format(), QImage::Format_ARGB32);

        const PixelSpread spread = spreadOf(image);
        QVERIFY2(spread.anyVisible, qPrintable(QString::number(size)));
        // Light fill for dark panels, dark edge for light ones.
        QVERIFY2(spread.light, qPrintable(QString::number(size)));
        QVERIFY2(spread.dark, qPrintable(QString::number(size)));
        // Centred, to within antialiasing.
        QVERIFY2(
            std::abs(spread.left - (size - 1 - spread.right)) <= 1,
            qPrintable(
                QStringLiteral("%1: columns %2..%3").arg(size).arg(spread.left).arg(spread.right)));
        // The margins on both sides may differ by one pixel. For a 22-pixel icon, rows 3 to 17
        // leave 3 above and 22 - 1 - 17 = 4 below, which passes.
        QVERIFY2(
            std::abs(spread.top - (size - 1 - spread.bottom)) <= 1,
            qPrintable(
                QStringLiteral("%1: rows %2..%3").arg(size).arg(spread.top).arg(spread.bottom)));
        // The glyph fills a good part of the icon rather than a speck in the middle.
        QVERIFY2(spread.bottom - spread.top + 1 >= size / 2, qPrintable(QString::number(size)));
    }
}

void TestTrayIconRenderer::missingGlyphStillVisible() {
    // A private-use code point the icon font does not have.
    const QImage image = TrayIconRenderer::renderSymbol(0x10FFFD, 22);
    QCOMPARE(image.size(), QSize(22, 22));
    const PixelSpread spread = spreadOf(image);
    QVERIFY(spread.anyVisible);
    // The fallback has to be light as well, or it would vanish on a dark panel.
    QVERIFY(spread.light);
}

void TestTrayIconRenderer::outlinedLeavesInsideClear() {
    // The bolt's middle is covered when filled and clear when only its contour is drawn.
    const QImage filled =
        TrayIconRenderer::renderSymbol(flashGlyph, 32, TrayIconRenderer::GlyphStyle::Filled);
    const QImage outlined =
        TrayIconRenderer::renderSymbol(flashGlyph, 32, TrayIconRenderer::GlyphStyle::Outlined);
    // (16, 16) is the middle of the 32-pixel icon. The outlined one must be exactly clear there,
    // so even a faint fill fails.
    QVERIFY(filled.pixelColor(16, 16).alpha() > 200);
    QCOMPARE(outlined.pixelColor(16, 16).alpha(), 0);
    // Guards against passing with a blank picture: the contour itself must still be drawn, and in
    // the light colour.
    QVERIFY(spreadOf(outlined).light);
}

// The outlines built into the program are the font's own glyphs: same place, same shape.
void TestTrayIconRenderer::builtInOutlinesMatchTheFont() {
    // At 100 units per em, the tolerance of 0.5 used below is half a percent of the glyph's em.
    const qreal em = 100;
    QFont font(m_iconFont);
    // Pixel size equals the em passed to symbolOutline(), so both paths share one scale.
    font.setPixelSize(int(em));
    // Hinting would nudge the font's contours onto the pixel grid and away from the true outline.
    font.setHintingPreference(QFont::PreferNoHinting);
    for (const char32_t codePoint : trayGlyphs) {
        const QString name = QString::number(uint(codePoint), 16);
        QPainterPath fromFont;
        // The text starts at the origin on the baseline, so the built-in outline has to use the
        // same origin to land in the same place.
        fromFont.addText(0, 0, font, QString::fromUcs4(&codePoint, 1));
        const QPainterPath builtIn = symbolOutline(codePoint, em);
        // Two empty paths would agree in every later comparison, so emptiness is ruled out first.
        QVERIFY2(!fromFont.isEmpty() && !builtIn.isEmpty(), qPrintable(name));

        const QRectF expected = fromFont.boundingRect();
        const QRectF actual = builtIn.boundingRect();
        for (const auto &[a, b] :
             {std::pair{actual.left(), expected.left()}, std::pair{actual.top(), expected.top()},
              std::pair{actual.right(), expected.right()},
              std::pair{actual.bottom(), expected.bottom()}})
            QVERIFY2(std::abs(a - b) < 0.5,
                     qPrintable(QStringLiteral("%1: %2 against %3").arg(name).arg(a).arg(b)));
        // Inside and outside agree across the glyph, holes included.
        int differing = 0;
        // 40 by 40 gives 1600 sample points, of which one in a hundred, 16, may disagree. That
        // leaves room for points close to a curve without letting a filled-in hole pass.
        const int steps = 40;
        for (int i = 0; i < steps; ++i) {
            for (int j = 0; j < steps; ++j) {
                // The half step samples cell centres, from 1/80 to 79/80 of the width, which keeps
                // points off the bounding box's edge.
                const QPointF point(expected.left() + expected.width() * (i + 0.5) / steps,
                                    expected.top() + expected.height() * (j + 0.5) / steps);
                // The comparison yields 0 or 1, so the sum counts the points where one path covers
                // and the other does not.
                differing += fromFont.contains(point) != builtIn.contains(point);
            }
        }
        QVERIFY2(differing <= steps * steps / 100,
                 qPrintable(QStringLiteral("%1: %2 points differ").arg(name).arg(differing)));
    }
    // A code point without an outline gives an empty path rather than some other glyph.
    QVERIFY(symbolOutline(0x10FFFD, em).isEmpty());
}

// The plane while flying, and every symbol the label rules pick otherwise: none may fall back to
// the dot because the symbol table lost its tray mark.
void TestTrayIconRenderer::everyTraySymbolIsBuiltIn() {
    for (const char *name :
         {"airplane", "bolt", "bolt.fill", "globe", "exclamationmark.triangle.fill"}) {
        // Two lookups in a row: name to glyph in the symbol table, then glyph to outline. Checking
        // the first separately shows which table lacks the entry.
        const QString glyph = symbolGlyph(QString::fromLatin1(name));
        QVERIFY2(!glyph.isEmpty(), name);
        // toUcs4() gives whole code points even where UTF-16 needs two units.
        QVERIFY2(!symbolOutline(glyph.toUcs4().value(0), 22).isEmpty(), name);
    }
}

// Fonts need a GUI application object, which this macro creates before initTestCase() runs.
QTEST_MAIN(TestTrayIconRenderer)
#include "tst_trayiconrenderer.moc"
