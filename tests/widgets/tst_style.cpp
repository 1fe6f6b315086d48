/*
 * Tests the application's look: icon font symbols, appearance switching, tints and text contrast,
 * font roles and emoji text. Most checks compare a helper's result with a fixed table or measure
 * it, by counting painted pixels, computing contrast ratios or measuring text widths. Table-driven
 * tests take their rows from a partner ending in _data and read the columns with QFETCH. The tests
 * share one application object, so those that change its style, palette or font put the old state
 * back before they finish.
 */
#include "ui/style/appearance.h"
#include "ui/style/contrast.h"
#include "ui/style/symbols.h"
#include "ui/style/theme.h"

#include <QApplication>
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QRawFont>
#include <QStyle>
#include <QTest>
#include <QTextBoundaryFinder>
#include <QWidget>

using namespace quillmere;
using namespace Qt::Literals::StringLiterals;

// Test table columns carry their values through Qt's meta-type system, which is how tintOpacity
// gets a TintRole from its rows. The macro has to stand outside any namespace, hence the fully
// qualified name.
Q_DECLARE_METATYPE(quillmere::TintRole)

namespace {

// Every symbol name the screens, the tray and the attack results ask for.
const char *const namesInUse[] = {
    "airplane",
    "airplane.departure",
    "arrow.clockwise",
    "arrow.left",
    "arrow.right",
    "arrow.triangle.2.circlepath",
    "arrow.up",
    "arrow.up.right.square",
    "bag.fill",
    "bell.fill",
    "bolt",
    "bolt.circle.fill",
    "bolt.fill",
    "bolt.shield.fill",
    "briefcase.fill",
    "building.2.fill",
    "building.columns.fill",
    "cart.fill",
    "chart.bar.fill",
    "chart.line.uptrend.xyaxis",
    "checkmark.circle.fill",
    "chevron.left",
    "chevron.left.forwardslash.chevron.right",
    "clock",
    "cross.case.fill",
    "cross.circle.fill",
    "doc.text",
    "dollarsign.circle.fill",
    "drop.fill",
    "envelope.fill",
    "equal.circle.fill",
    "exclamationmark.triangle.fill",
    "eye",
    "face.smiling.fill",
    "figure.martial.arts",
    "figure.run",
    "flame.fill",
    "gift.fill",
    "globe",
    "hammer.fill",
    "hand.thumbsup.fill",
    "heart.fill",
    "house.fill",
    "link",
    "lock.fill",
    "magnifyingglass",
    "map.fill",
    "minus.circle.fill",
    "moon.circle",
    "paperplane.fill",
    "person.2.fill",
    "person.3.fill",
    "pills.fill",
    "plus.circle.fill",
    "power",
    "questionmark.circle",
    "shield.checkered",
    "shield.fill",
    "star.fill",
    "storefront",
    "syringe.fill",
    "tag",
    "target",
    "xmark.circle.fill",
};

// Counts the pixels that are more than half opaque, so the faint edge of antialiasing adds
// nothing. A null pixmap turns into an image of zero by zero and gives 0, which makes a missing
// symbol fail the callers' lower bounds.
int paintedPixels(const QPixmap &pixmap) {
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 128)
                ++count;
        }
    }
    return count;
}

// Builds the exact markup expected around an emoji run. The comparison in emojiRuns is character
// for character, so a change of quotes or spacing here must match withEmojiFont. The run goes in
// unescaped, which suits emoji but not text containing markup characters.
QString emojiSpan(const QString &run) {
    return QStringLiteral("<span style=\"font-family:'Noto Color Emoji'\">") + run +
           QStringLiteral("</span>");
}

// Takes whole code points, not UTF-16 units, so callers need not write surrogates: 0x1F30D becomes
// a string of size 2.
QString codePoints(std::initializer_list<char32_t> points) {
    const std::vector<char32_t> list(points);
    return QString::fromUcs4(list.data(), qsizetype(list.size()));
}

} // namespace

// Qt Test runs the private slots in the order declared here. A slot ending in _data is not a test
// itself: it fills the table for the slot of the same name, which then runs once per row.
class TestStyle final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void tableGlyphsExistInEmbeddedFont();
    void namesInUseResolve_data();
    void namesInUseResolve();
    void unknownNames();
    void pixmapSizeAndColour();
    void outlinedTwinDiffers();
    void circleFillSymbolsAreRoundAndFilled_data();
    void circleFillSymbolsAreRoundAndFilled();

    void appearanceSwitchesAndRestores();

    void tintOpacity_data();
    void tintOpacity();
    void tintAndBackdropColours();
    void everyTextReadsOnEveryTint_data();
    void everyTextReadsOnEveryTint();
    void readableTextKeepsWhatAlreadyReads();
    void accentShades_data();
    void accentShades();

    void fontRolesFollowApplicationFont();

    void emojiRuns_data();
    void emojiRuns();
    void emojiElision_data();
    void emojiElision();
};

// Looks at the font from two sides. QRawFont reads the embedded bytes directly and shows what the
// file contains, while QFont and QFontMetrics show what Qt picks when the interface asks for the
// symbol font.
void TestStyle::tableGlyphsExistInEmbeddedFont() {
    QFile file(symbolFontResourcePath());
    QVERIFY2(file.open(QIODevice::ReadOnly), "icon font is not embedded");
    const QRawFont raw(file.readAll(), 24);
    QVERIFY(raw.isValid());

    const QFont symbols = symbolFont(24);
    // Qt silently substitutes another family when the requested one is not available. QFontInfo
    // reports the family really used, so comparing it with the name inside the file exposes such a
    // substitute.
    QCOMPARE(QFontInfo(symbols).family(), raw.familyName());
    const QFontMetrics metrics(symbols);

    const QStringList names = allSymbolNames();
    QVERIFY(!names.isEmpty());
    for (const QString &name : names) {
        // Counted in code points because a glyph above U+FFFF takes two QChars, so size() on the
        // string would report 2 for a single glyph.
        const QList<uint> ucs4 = symbolGlyph(name).toUcs4();
        QVERIFY2(ucs4.size() == 1, qPrintable(name));
        QVERIFY2(raw.supportsCharacter(char32_t(ucs4.first())), qPrintable(name));
        QVERIFY2(metrics.inFontUcs4(ucs4.first()), qPrintable(name));
    }
}

void TestStyle::namesInUseResolve_data() {
    QTest::addColumn<QString>("name");
    for (const char *name : namesInUse)
        QTest::newRow(name) << QString::fromLatin1(name);
}

// Checks three stages for a name: it is listed, it maps to a glyph, and the glyph leaves ink. The
// last one catches a code point that resolves but draws nothing.
void TestStyle::namesInUseResolve() {
    QFETCH(QString, name);
    QVERIFY(allSymbolNames().contains(name));
    QVERIFY(!symbolGlyph(name).isEmpty());
    QVERIFY(paintedPixels(symbolPixmap(name, 24, Qt::black)) > 10);
}

// Lookup is exact: another case, a trailing space or a null string must not fall back to a similar
// symbol. An unknown name gives an empty glyph and a null pixmap.
void TestStyle::unknownNames() {
    for (const auto &name : {QStringLiteral("no.such.symbol"), QStringLiteral("Bolt"),
                             QStringLiteral("bolt.fill "), QString()}) {
        QVERIFY2(symbolGlyph(name).isEmpty(), qPrintable(name));
        QVERIFY2(symbolPixmap(name, 16, Qt::black).isNull(), qPrintable(name));
    }
}

void TestStyle::pixmapSizeAndColour() {
    const QColor orange(0xFF, 0x95, 0x00);
    const QPixmap pixmap = symbolPixmap(QStringLiteral("globe"), 16, orange, 2.0);
    // QPixmap::size() is in device pixels: 16 logical pixels at a ratio of 2.0 make 32 by 32.
    QCOMPARE(pixmap.size(), QSize(32, 32));
    QCOMPARE(pixmap.devicePixelRatio(), 2.0);

    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    int solid = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // Only fully opaque pixels are compared. Partly transparent edge pixels can lose
            // colour precision when alpha is multiplied in and divided out again.
            if (qAlpha(p) == 255) {
                ++solid;
                QCOMPARE(QColor(p).rgb(), orange.rgb());
            }
        }
    }
    // Without this count the colour check would pass on an empty image, since the loop would find
    // nothing to compare.
    QVERIFY(solid > 50);
}

void TestStyle::outlinedTwinDiffers() {
    // The tray tells full energy from the rest only by this difference.
    const int outline = paintedPixels(symbolPixmap(QStringLiteral("bolt"), 32, Qt::black));
    const int filled = paintedPixels(symbolPixmap(QStringLiteral("bolt.fill"), 32, Qt::black));
    // Guards the comparison below: a missing outline symbol would count 0 pixels and still be less
    // than the filled one.
    QVERIFY(outline > 20);
    QVERIFY2(outline < filled, qPrintable(QStringLiteral("%1 vs %2").arg(outline).arg(filled)));
}

void TestStyle::circleFillSymbolsAreRoundAndFilled_data() {
    QTest::addColumn<QString>("name");
    // Rows come from the symbol table itself, so a symbol added later with this ending is tested
    // without a change here.
    for (const QString &name : allSymbolNames()) {
        if (name.endsWith(QLatin1String(".circle.fill")))
            QTest::newRow(qPrintable(name)) << name;
    }
}

void TestStyle::circleFillSymbolsAreRoundAndFilled() {
    QFETCH(QString, name);
    constexpr int size = 48;
    const QImage image =
        symbolPixmap(name, size, Qt::black).toImage().convertToFormat(QImage::Format_ARGB32);
    // Turns fractions of the em box into pixels by truncation. At size 48, 0.13 gives pixel 6 and
    // 0.87 gives 41; the point (6, 6) lies about 25 pixels from the centre, just outside a circle
    // of radius 24 that fills the box.
    const auto alphaAt = [&](qreal fx, qreal fy) {
        return qAlpha(image.pixel(int(fx * size), int(fy * size)));
    };
    // Round: the corners of the em box stay empty (a box would fill them).
    for (const auto &[fx, fy] : {std::pair{0.13, 0.13}, {0.87, 0.13}, {0.13, 0.87}, {0.87, 0.87}})
        QVERIFY2(alphaAt(fx, fy) == 0, qPrintable(QStringLiteral("corner %1,%2").arg(fx).arg(fy)));
    // Filled: solid between the rim and the mark in the middle, on all four sides (an outline
    // would leave that ring empty).
    for (const auto &[fx, fy] : {std::pair{0.5, 0.16}, {0.5, 0.84}, {0.16, 0.5}, {0.84, 0.5}})
        QVERIFY2(alphaAt(fx, fy) == 255, qPrintable(QStringLiteral("ring %1,%2").arg(fx).arg(fy)));
    // And there is a mark: the middle is not one solid disc.
    int holes = 0;
    // With size 48 the bounds are 14 and 33, so the scan covers 19 by 19, or 361 pixels. More than
    // 20 of them must be fully transparent.
    for (int y = size * 3 / 10; y < size * 7 / 10; ++y) {
        for (int x = size * 3 / 10; x < size * 7 / 10; ++x)
            holes += qAlpha(image.pixel(x, y)) == 0 ? 1 : 0;
    }
    QVERIFY2(holes > 20, qPrintable(QString::number(holes)));
}

// Walks through dark, light, dark and system, then light and system again. The look present before
// the first applyAppearance call is the one that system must bring back both times, so it is
// recorded before any switch.
void TestStyle::appearanceSwitchesAndRestores() {
    auto &app = *qobject_cast<QApplication *>(QCoreApplication::instance());
    // Start from a style that is not ours, to see it come back.
    QApplication::setStyle(QStringLiteral("Windows"));
    const QString originalStyle = QApplication::style()->name();
    // Read after setStyle, because a style change can bring its own standard palette with it.
    const QColor originalWindow = QApplication::palette().color(QPalette::Window);
    // A precondition of the test: if the starting style were already Fusion, the later checks
    // could not tell a restored style from one left in place.
    QVERIFY(originalStyle.compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0);

    QWidget existing; // made before the switch: it must follow too
    existing.show();

    applyAppearance(app, AppearanceMode::dark);
    QCOMPARE(QApplication::style()->name().toLower(), QStringLiteral("fusion"));
    QVERIFY(isDarkPalette(QApplication::palette()));
    QCoreApplication::processEvents(); // widgets take the new palette from a posted event
    QVERIFY(isDarkPalette(existing.palette()));
    QCOMPARE(QApplication::palette().color(QPalette::Window),
             namedColor(NamedColor::windowBackground, true));

    applyAppearance(app, AppearanceMode::light);
    QVERIFY(!isDarkPalette(QApplication::palette()));
    QCoreApplication::processEvents();
    QVERIFY(!isDarkPalette(existing.palette()));
    QCOMPARE(QApplication::palette().color(QPalette::Window),
             namedColor(NamedColor::windowBackground, false));

    // By now the look has been switched three times. System must go back past all of them to the
    // starting style and palette, not to the light look that came just before.
    applyAppearance(app, AppearanceMode::dark);
    applyAppearance(app, AppearanceMode::system);
    QCOMPARE(QApplication::style()->name(), originalStyle);
    QCOMPARE(QApplication::palette().color(QPalette::Window), originalWindow);
    QCoreApplication::processEvents();
    QCOMPARE(existing.palette().color(QPalette::Window), originalWindow);
    // The restored palette is not pinned, so the desktop's own changes reach it again.
    QVERIFY(!QCoreApplication::testAttribute(Qt::AA_SetPalette));

    // A second round still restores the first-seen look, not the one in between.
    applyAppearance(app, AppearanceMode::light);
    applyAppearance(app, AppearanceMode::system);
    QCOMPARE(QApplication::style()->name(), originalStyle);
    QCOMPARE(QApplication::palette().color(QPalette::Window), originalWindow);
}

// Pins the opacity of the roles with and without reduced transparency. In every row the reduced
// value is the higher one, so that less of the background shows through.
void TestStyle::tintOpacity_data() {
    QTest::addColumn<TintRole>("role");
    QTest::addColumn<qreal>("normal");
    QTest::addColumn<qreal>("reduced");

    QTest::newRow("selected tab") << TintRole::selectedTab << 0.2 << 0.3;
    QTest::newRow("section card") << TintRole::faintFill << 0.05 << 0.25;
    QTest::newRow("travel card, small buttons") << TintRole::softFill << 0.1 << 0.2;
    QTest::newRow("cards, action buttons") << TintRole::cardFill << 0.1 << 0.4;
    QTest::newRow("armory button") << TintRole::mediumFill << 0.15 << 0.4;
    QTest::newRow("feedback buttons") << TintRole::feedbackButton << 0.2 << 0.4;
    QTest::newRow("bar track") << TintRole::barTrack << 0.3 << 0.5;
    QTest::newRow("flight progress track") << TintRole::progressTrack << 0.2 << 0.5;
    QTest::newRow("bar gradient end") << TintRole::barFillEnd << 0.7 << 0.9;
    QTest::newRow("bar glow") << TintRole::barGlow << 0.5 << 0.7;
    QTest::newRow("card background") << TintRole::cardBackground << 0.95 << 1.0;
    QTest::newRow("loading backdrop") << TintRole::loadingBackdrop << 0.4 << 1.0;
    QTest::newRow("feedback backdrop") << TintRole::feedbackBackdrop << 0.3 << 1.0;
}

void TestStyle::tintOpacity() {
    QFETCH(TintRole, role);
    QFETCH(qreal, normal);
    QFETCH(qreal, reduced);
    // The namespace is needed: inside this slot the plain name means the test method itself, which
    // hides the function under test.
    QCOMPARE(quillmere::tintOpacity(role, false), normal);
    QCOMPARE(quillmere::tintOpacity(role, true), reduced);
}

void TestStyle::tintAndBackdropColours() {
    const QColor blue = namedColor(NamedColor::blue, false);
    const QColor tab = tinted(blue, TintRole::selectedTab, true);
    // A tint keeps the red, green and blue of its colour and changes only the alpha. For
    // selectedTab with reduced transparency that is 0.3 * 255 = 76.5, which qRound takes to 77.
    QCOMPARE(tab.rgb(), blue.rgb());
    QCOMPARE(tab.alpha(), qRound(0.3 * 255));

    const QPalette dark = themePalette(true);
    const QColor dim = backdropColor(TintRole::loadingBackdrop, false, dark);
    QCOMPARE(dim.rgb(), QColor(Qt::black).rgb());
    QCOMPARE(dim.alpha(), qRound(0.4 * 255));
    QCOMPARE(backdropColor(TintRole::feedbackBackdrop, false, dark).alpha(), qRound(0.3 * 255));
    // Reduced transparency: the opaque window colour, not opaque black.
    const QColor opaque = backdropColor(TintRole::feedbackBackdrop, true, dark);
    QCOMPARE(opaque, dark.color(QPalette::Window));
    QCOMPARE(opaque.alpha(), 255);
}

void TestStyle::everyTextReadsOnEveryTint_data() {
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("reduce");
    QTest::newRow("light") << false << false;
    QTest::newRow("light, reduce transparency") << false << true;
    QTest::newRow("dark") << true << false;
    QTest::newRow("dark, reduce transparency") << true << true;
}

void TestStyle::everyTextReadsOnEveryTint() {
    // Every named colour as text, on the window and on every tint and solid fill of every named
    // colour the theme can paint under it.
    QFETCH(bool, dark);
    QFETCH(bool, reduce);
    const QPalette palette = themePalette(dark);
    const QColor window = namedColor(NamedColor::windowBackground, palette);
    const QList<NamedColor> colours{NamedColor::green,      NamedColor::red,
                                    NamedColor::orange,     NamedColor::blue,
                                    NamedColor::gray,       NamedColor::yellow,
                                    NamedColor::purple,     NamedColor::pink,
                                    NamedColor::cyan,       NamedColor::white,
                                    NamedColor::black,      NamedColor::accent,
                                    NamedColor::accentFill, NamedColor::primary,
                                    NamedColor::secondary,  NamedColor::windowBackground};
    const QList<TintRole> fills{TintRole::selectedTab,   TintRole::faintFill,
                                TintRole::softFill,      TintRole::cardFill,
                                TintRole::mediumFill,    TintRole::feedbackButton,
                                TintRole::cardBackground};
    // Grows to 129 backgrounds: the window, plus one solid and seven tinted fills for each of the
    // 16 colours. With 16 text colours on each, a row of the table checks 2064 pairs.
    QList<std::pair<QString, QColor>> backgrounds{{u"window"_s, window}};
    for (NamedColor fill : colours) {
        const QColor colour = namedColor(fill, palette);
        // Flattened onto the window first, so the ratio is later taken against the colour that is
        // really seen behind the text.
        backgrounds.append({u"solid %1"_s.arg(int(fill)), composited(colour, window)});
        for (TintRole role : fills) {
            backgrounds.append({u"tint %1 role %2"_s.arg(int(fill)).arg(int(role)),
                                composited(tinted(colour, role, reduce), window)});
        }
    }
    for (const auto &[where, background] : backgrounds) {
        for (NamedColor text : colours) {
            const QColor asked = namedColor(text, palette);
            // readableText may hand back a translucent colour, so its result is blended over the
            // background before it is measured.
            const QColor drawn = composited(readableText(asked, background), background);
            const double ratio = contrastRatio(drawn, background);
            QVERIFY2(ratio >= 4.5,
                     qPrintable(u"text %1 on %2: %3"_s.arg(int(text)).arg(where).arg(ratio)));
            // Only the shade moves: a coloured text keeps its hue.
            const QColor shown = composited(asked, background);
            // (Near black, whole channel values cannot hold a hue.)
            if (drawn.hsvSaturation() > 40 && shown.hsvSaturation() > 40 && drawn.value() > 80) {
                // Hue is an angle, so the difference has to wrap: 359 against 2 gives a turn of
                // 357, and 360 - 357 = 3 passes. Greys have a hue of -1, but the saturation test
                // above keeps them out.
                const int turn = std::abs(drawn.hsvHue() - shown.hsvHue());
                QVERIFY2(std::min(turn, 360 - turn) <= 4,
                         qPrintable(u"text %1 on %2 changed hue"_s.arg(int(text)).arg(where)));
            }
        }
    }
}

// A palette as a desktop hands it over: its accent in Highlight, a link colour of its own.
QPalette desktopPalette(const QColor &window, const QColor &highlight) {
    QPalette palette(window);
    palette.setColor(QPalette::Highlight, highlight);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    // Differs from the accents in both desktop rows, so accentShades skips its last block for
    // them: the checks on Highlight and on contrast with the window.
    palette.setColor(QPalette::Link, QColor(0x29, 0x80, 0xB9));
    return palette;
}

void TestStyle::accentShades_data() {
    QTest::addColumn<QPalette>("palette");
    QTest::addColumn<QColor>("accent");
    QTest::addColumn<QColor>("fill");
    // White on the accent 007AFF reaches only about 4.0:1. The expected fill 0070EB lifts that to
    // about 4.6:1, which is why the two shades differ.
    QTest::newRow("light") << themePalette(false) << QColor(0x00, 0x7A, 0xFF)
                           << QColor(0x00, 0x70, 0xEB);
    QTest::newRow("dark") << themePalette(true) << QColor(0x0A, 0x84, 0xFF)
                          << QColor(0x09, 0x73, 0xDE);
    // A desktop's accent stays its own; only the fill under white text darkens, where needed.
    const QColor sky(0x3D, 0xAE, 0xE9);
    // The invalid QColor means that no exact fill is expected. Contrast, hue and luminance are
    // still checked for this row.
    QTest::newRow("desktop, light accent")
        << desktopPalette(QColor(0xEF, 0xF0, 0xF1), sky) << sky << QColor();
    // White on this accent is already at about 6.3:1, so the fill has to equal the accent without
    // any darkening.
    const QColor deep(0x1A, 0x5F, 0xB4);
    QTest::newRow("desktop, accent that reads")
        << desktopPalette(QColor(0xFA, 0xFA, 0xFA), deep) << deep << deep;
}

// White text on every control filled with the accent reads (the fill shade), and the accent
// itself stays as it is where it is a line, a symbol or a link.
void TestStyle::accentShades() {
    QFETCH(QPalette, palette);
    QFETCH(QColor, accent);
    QFETCH(QColor, fill);
    const QColor window = palette.color(QPalette::Window);
    const QColor shownAccent = namedColor(NamedColor::accent, palette);
    const QColor shownFill = namedColor(NamedColor::accentFill, palette);
    QCOMPARE(shownAccent, accent);
    if (fill.isValid())
        QCOMPARE(shownFill, fill);
    QVERIFY2(contrastRatio(Qt::white, shownFill) >= textContrastTarget,
             qPrintable(shownFill.name()));
    // The same hue, only darker.
    QVERIFY(std::abs(shownFill.hsvHue() - accent.hsvHue()) <= 4);
    QVERIFY(relativeLuminance(shownFill) <= relativeLuminance(accent));
    // Link equal to the accent is what marks a palette as the theme's own here. A desktop's
    // Highlight is outside the theme's control, so it is not held to these rules.
    if (palette.color(QPalette::Link) == accent) {
        // Our own: Qt draws its selections (menus, lists, selected text) white on Highlight, and
        // the accent as a line or symbol stands out from the window.
        QCOMPARE(palette.color(QPalette::Highlight), shownFill);
        QVERIFY(contrastRatio(palette.color(QPalette::HighlightedText),
                              palette.color(QPalette::Highlight)) >= textContrastTarget);
        QVERIFY2(contrastRatio(accent, window) >= 3.0, qPrintable(accent.name()));
        // A filled button still stands out from the window.
        QVERIFY2(contrastRatio(shownFill, window) >= 3.0, qPrintable(shownFill.name()));
    }
}

void TestStyle::readableTextKeepsWhatAlreadyReads() {
    // The ratios of the WCAG definition: black on white is 21:1, a colour on itself 1:1.
    QVERIFY(qAbs(contrastRatio(Qt::black, Qt::white) - 21.0) < 0.01);
    QVERIFY(qAbs(contrastRatio(QColor(0x77, 0x77, 0x77), QColor(0x77, 0x77, 0x77)) - 1.0) < 0.01);
    // #767676 on white is the lightest grey that passes (4.54:1).
    QVERIFY(qAbs(contrastRatio(QColor(0x76, 0x76, 0x76), Qt::white) - 4.54) < 0.01);

    for (bool dark : {false, true}) {
        const QPalette palette = themePalette(dark);
        const QColor window = namedColor(NamedColor::windowBackground, palette);
        const QColor primary = namedColor(NamedColor::primary, palette);
        // Compared for equality, not just for contrast: a colour that already reads must come back
        // untouched.
        QCOMPARE(readableText(primary, window), primary);
    }
    // Red on a strong red tint gets lighter on a dark window, darker on a light one.
    const QColor red(0xFF, 0x45, 0x3A);
    // cardFill with reduced transparency has an opacity of 0.4, so ordinary blending gives about
    // (120, 46, 42) here and about (244, 169, 166) on the light window below. The same red
    // therefore has to move in opposite directions.
    const QColor darkCard =
        composited(tinted(red, TintRole::cardFill, true), QColor(0x1E, 0x1E, 0x20));
    QVERIFY(relativeLuminance(readableText(red, darkCard)) > relativeLuminance(red));
    const QColor lightCard =
        composited(tinted(red, TintRole::cardFill, true), QColor(0xEC, 0xEC, 0xEE));
    QVERIFY(relativeLuminance(readableText(red, lightCard)) < relativeLuminance(red));
    // White on orange cannot get lighter; it turns dark instead.
    const QColor orange(0xFF, 0x95, 0x00);
    // White on this orange is only about 2.2:1, while black would reach about 9.5:1.
    QVERIFY(contrastRatio(readableText(Qt::white, orange), orange) >= 4.5);
    // A faded text is judged as it is drawn, and made opaque when that does not read.
    QColor faded = QColor(0x6E, 0x6E, 0x73);
    // At half opacity 0x6E over 0xEC is drawn as a grey of about 173, near 1.9:1. Even opaque, the
    // grey reaches only about 4.3:1, so dropping the transparency is not enough and the shade has
    // to move as well.
    faded.setAlphaF(0.5f);
    const QColor readable = readableText(faded, QColor(0xEC, 0xEC, 0xEE));
    QCOMPARE(readable.alpha(), 255);
    QVERIFY(contrastRatio(readable, QColor(0xEC, 0xEC, 0xEE)) >= 4.5);
}

void TestStyle::fontRolesFollowApplicationFont() {
    const QFont saved = QGuiApplication::font();
    QFont base = saved;
    // Pixel sizes are whole numbers. A base of 20 leaves room for the seven roles below to differ
    // strictly after rounding, which a small base would not.
    base.setPixelSize(20);
    QGuiApplication::setFont(base);

    QCOMPARE(font(FontRole::body).pixelSize(), 20);
    QCOMPARE(font(FontRole::body).family(), base.family());
    QCOMPARE(font(FontRole::headline).pixelSize(), 20);
    QVERIFY(font(FontRole::headline).weight() > font(FontRole::body).weight());
    const FontRole descending[] = {FontRole::title,   FontRole::title2,      FontRole::title3,
                                   FontRole::body,    FontRole::subheadline, FontRole::caption,
                                   FontRole::caption2};
    for (size_t i = 1; i < std::size(descending); ++i)
        QVERIFY(font(descending[i - 1]).pixelSize() > font(descending[i]).pixelSize());

    // A small base brings out the lower limit: body still follows it down to 10, while the
    // smallest role must stop at 8 or above.
    base.setPixelSize(10);
    QGuiApplication::setFont(base);
    QCOMPARE(font(FontRole::body).pixelSize(), 10);
    QVERIFY(font(FontRole::caption2).pixelSize() >= 8); // stays readable

    // The font belongs to the whole application, so later tests would measure text with the 10
    // pixel font if it were not put back.
    QGuiApplication::setFont(saved);
}

void TestStyle::emojiRuns_data() {
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("html");

    // The plane is a text symbol followed by U+FE0F, which asks for its emoji form. A flag is a
    // pair of regional indicator letters, such as M and X for Mexico, and makes sense only when
    // the pair stays together.
    const QString plane = codePoints({0x2708, 0xFE0F});
    const QString mexico = codePoints({0x1F1F2, 0x1F1FD});
    const QString japan = codePoints({0x1F1EF, 0x1F1F5});
    const QString globe = codePoints({0x1F30D});

    QTest::newRow("flight label") << plane + mexico + QStringLiteral("12:34")
                                  << emojiSpan(plane + mexico) + QStringLiteral("12:34");
    QTest::newRow("digits only") << QStringLiteral("1:02:05") << QStringLiteral("1:02:05");
    QTest::newRow("flag inside text")
        << QStringLiteral("In ") + japan + QStringLiteral(" now")
        << QStringLiteral("In ") + emojiSpan(japan) + QStringLiteral(" now");
    // Neighbouring emoji share one span instead of getting one each, as the plane and flag do in
    // the first row.
    QTest::newRow("two flags, one run") << mexico + japan << emojiSpan(mexico + japan);
    // Escaping applies to the text around the emoji, while the span tags stay real markup. The
    // result is rich text, so unescaped input could otherwise be read as tags.
    QTest::newRow("markup is escaped")
        << QStringLiteral("<b>") + globe + QStringLiteral(" & co</b>")
        << QStringLiteral("&lt;b&gt;") + emojiSpan(globe) + QStringLiteral(" &amp; co&lt;/b&gt;");
    QTest::newRow("less-than alone") << QStringLiteral("a < b") << QStringLiteral("a &lt; b");
    QTest::newRow("keycap digit stays text") << QStringLiteral("5") + codePoints({0xFE0F, 0x20E3})
                                             << QStringLiteral("5") + codePoints({0xFE0F, 0x20E3});
    QTest::newRow("plane without emoji selector stays text")
        << codePoints({0x2708}) + QStringLiteral("x") << codePoints({0x2708}) + QStringLiteral("x");
    QTest::newRow("bullet stays text") << codePoints({0x2022}) + QStringLiteral(" Event")
                                       << codePoints({0x2022}) + QStringLiteral(" Event");
    // U+200D joins the three people into one picture. A span that ended at a joiner would break
    // the sequence into separate figures.
    const QString family = codePoints({0x1F469, 0x200D, 0x1F469, 0x200D, 0x1F467});
    QTest::newRow("joined sequence is one run")
        << family + QStringLiteral("!") << emojiSpan(family) + QStringLiteral("!");
    QTest::newRow("empty") << QString() << QString();
}

void TestStyle::emojiRuns() {
    QFETCH(QString, plain);
    QFETCH(QString, html);
    QCOMPARE(withEmojiFont(plain), html);
}

// The first three texts contain characters made of several code units, where a cut at any unit
// could split a pair, drop a selector or break a joined sequence. The last one is plain text for
// comparison.
void TestStyle::emojiElision_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("selector after a symbol") << QStringLiteral("Energy 100%! \u26A1\uFE0F");
    QTest::newRow("flag inside text")
        << QStringLiteral("Landed in ") + codePoints({0x1F1EF, 0x1F1F5}) + QStringLiteral(" Japan");
    QTest::newRow("joined sequence")
        << codePoints({0x1F469, 0x200D, 0x1F469, 0x200D, 0x1F467}) + QStringLiteral(" family");
    QTest::newRow("no emoji") << QStringLiteral("Price Alert: Xanax");
}

// At every width: the longest start that fits, cut between whole characters, then "…".
void TestStyle::emojiElision() {
    QFETCH(QString, text);
    const QFont caption = font(FontRole::caption);
    const qreal full = emojiTextWidth(text, caption);
    QVERIFY(full > 0);
    QCOMPARE(elidedEmojiText(text, caption, full), text);
    const QString ellipsis = QStringLiteral("\u2026");
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    // Stops below int(full), so every width tried is smaller than the text needs and an ellipsis
    // is always due. The exact full width is covered by the comparison above.
    for (int width = 1; width < int(full); ++width) {
        const QString shown = elidedEmojiText(text, caption, width);
        QVERIFY2(shown.endsWith(ellipsis), qPrintable(shown));
        // The ellipsis is a single UTF-16 unit, so removing one leaves exactly the part kept from
        // the text.
        const QString start = shown.chopped(1);
        QVERIFY2(text.startsWith(start), qPrintable(shown));
        graphemes.setPosition(start.size());
        QVERIFY2(graphemes.isAtBoundary(), qPrintable(shown));
        // When nothing but the ellipsis is left, it may be wider than the space given, as at a
        // width of 1. The limit therefore applies only if some text was kept.
        if (!start.isEmpty())
            QVERIFY2(emojiTextWidth(shown, caption) <= width, qPrintable(shown));
        // Checks that the cut is not too early. If "Pri…" is shown for "Price Alert: Xanax", next
        // is 4 and "Pric…" must be too wide. At the end of the text there is no longer cut to try,
        // so -1 and the full length are skipped.
        const qsizetype next = graphemes.toNextBoundary();
        if (next > 0 && next < text.size())
            QVERIFY2(emojiTextWidth(text.left(next) + ellipsis, caption) > width,
                     qPrintable(shown));
    }
}

// Creates the application object before the slots run, which fonts, pixmaps and widgets need. The
// .moc file is included below because the Q_OBJECT class is defined in this source file and not in
// a header.
QTEST_MAIN(TestStyle)
#include "tst_style.moc"
