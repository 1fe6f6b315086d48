#include "ui/style/symbols.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QResource>

#include <algorithm>
#include <array>
#include <cmath>

namespace quillmere {

namespace {

struct SymbolEntry {
    const char *name;
    char32_t codePoint;
    // The icon font has only a filled form; draw the contour instead.
    bool outlined;
    // The tray may show it: its outline is also built into the program, so the tray draws it
    // without loading any font.
    bool inTray = false;
    // The font has no round filled form of this one: a filled disc (codePoint) with this glyph
    // cut out of its middle.
    char32_t cutOut = 0;
};

// How much of the disc the cut-out glyph spans.
constexpr qreal cutOutScale = 0.62;

// Sorted by name. Code points are those of Material Design Icons 1.6 (Debian's
// fonts-materialdesignicons-webfont); the comment names the glyph.
constexpr std::array symbolTable{
    SymbolEntry{"airplane", 0xF01D, false, true},                          // airplane
    SymbolEntry{"airplane.departure", 0xF5D5, false},                      // airplane-takeoff
    SymbolEntry{"arrow.clockwise", 0xF450, false},                         // refresh
    SymbolEntry{"arrow.left", 0xF04D, false},                              // arrow-left
    SymbolEntry{"arrow.right", 0xF054, false},                             // arrow-right
    SymbolEntry{"arrow.triangle.2.circlepath", 0xF4E6, false},             // sync
    SymbolEntry{"arrow.up", 0xF05D, false},                                // arrow-up
    SymbolEntry{"arrow.up.right.square", 0xF3CC, false},                   // open-in-new
    SymbolEntry{"bag.fill", 0xF49A, false},                                // shopping
    SymbolEntry{"bell", 0xF09A, true},                                     // bell
    SymbolEntry{"bell.fill", 0xF09A, false},                               // bell
    SymbolEntry{"bolt", 0xF241, true, true},                               // flash
    SymbolEntry{"bolt.circle.fill", 0xF12F, false, false, 0xF241},         // disc, flash
    SymbolEntry{"bolt.fill", 0xF241, false, true},                         // flash
    SymbolEntry{"bolt.shield.fill", 0xF4E5, false},                        // sword
    SymbolEntry{"briefcase.fill", 0xF0D6, false},                          // briefcase
    SymbolEntry{"building.2.fill", 0xF1D7, false},                         // domain
    SymbolEntry{"building.columns.fill", 0xF070, false},                   // bank
    SymbolEntry{"cart.fill", 0xF110, false},                               // cart
    SymbolEntry{"chart.bar.fill", 0xF128, false},                          // chart-bar
    SymbolEntry{"chart.line.uptrend.xyaxis", 0xF12A, false},               // chart-line
    SymbolEntry{"checkmark.circle.fill", 0xF5E0, false},                   // check-circle
    SymbolEntry{"chevron.left", 0xF141, false},                            // chevron-left
    SymbolEntry{"chevron.left.forwardslash.chevron.right", 0xF174, false}, // code-tags
    SymbolEntry{"clock", 0xF150, false},                                   // clock
    SymbolEntry{"cross.case.fill", 0xF2E1, false},                         // hospital-building
    SymbolEntry{"cross.circle.fill", 0xF12F, false, false, 0xF415},        // disc, plus
    SymbolEntry{"doc.text", 0xF219, false},                                // file-document
    SymbolEntry{"dollarsign.circle.fill", 0xF12F, false, false, 0xF1B3},   // disc, currency-usd
    SymbolEntry{"drop.fill", 0xF58C, false},                               // water
    SymbolEntry{"envelope.fill", 0xF1EE, false},                           // email
    SymbolEntry{"equal.circle.fill", 0xF12F, false, false, 0xF1FC},        // disc, equal
    SymbolEntry{"exclamationmark.triangle.fill", 0xF026, false, true},     // alert
    SymbolEntry{"eye", 0xF208, false},                                     // eye
    SymbolEntry{"face.smiling.fill", 0xF1F5, false},                       // emoticon-happy
    SymbolEntry{"figure.martial.arts", 0xF64C, false},                     // human-handsup
    SymbolEntry{"figure.run", 0xF46E, false},                              // run
    SymbolEntry{"flame.fill", 0xF238, false},                              // fire
    SymbolEntry{"gift.fill", 0xF2A1, false},                               // gift
    SymbolEntry{"globe", 0xF1E7, false, true},                             // earth
    SymbolEntry{"hammer.fill", 0xF29B, false},                             // gavel
    SymbolEntry{"hand.thumbsup.fill", 0xF513, false},                      // thumb-up
    SymbolEntry{"heart.fill", 0xF2D1, false},                              // heart
    SymbolEntry{"house.fill", 0xF2DC, false},                              // home
    SymbolEntry{"link", 0xF337, false},                                    // link
    SymbolEntry{"lock.fill", 0xF33E, false},                               // lock
    SymbolEntry{"magnifyingglass", 0xF349, false},                         // magnify
    SymbolEntry{"map.fill", 0xF34D, false},                                // map
    SymbolEntry{"minus.circle.fill", 0xF376, false},                       // minus-circle
    SymbolEntry{"moon.circle", 0xF594, false},                             // weather-night
    SymbolEntry{"paperplane.fill", 0xF48A, false},                         // send
    SymbolEntry{"person.2.fill", 0xF010, false},                           // account-multiple-plus
    SymbolEntry{"person.3.fill", 0xF00E, false},                           // account-multiple
    SymbolEntry{"pills.fill", 0xF402, false},                              // pill
    SymbolEntry{"plus.circle.fill", 0xF417, false},                        // plus-circle
    SymbolEntry{"power", 0xF425, false},                                   // power
    SymbolEntry{"questionmark.circle", 0xF625, false},                     // help-circle-outline
    SymbolEntry{"shield.checkered", 0xF483, false},                        // security
    SymbolEntry{"shield.fill", 0xF498, false},                             // shield
    SymbolEntry{"star.fill", 0xF4CE, false},                               // star
    SymbolEntry{"storefront", 0xF4DC, false},                              // store
    SymbolEntry{"syringe.fill", 0xF391, false},                            // needle
    SymbolEntry{"tag", 0xF4F9, false},                                     // tag
    SymbolEntry{"target", 0xF4FE, false},                                  // target
    SymbolEntry{"xmark.circle.fill", 0xF159, false},                       // close-circle
};

const SymbolEntry *findSymbol(const QString &name) {
    const auto it = std::find_if(symbolTable.begin(), symbolTable.end(),
                                 [&](const auto &e) { return name == QLatin1String(e.name); });
    return it == symbolTable.end() ? nullptr : &*it;
}

QString symbolFamily() {
    // The font database belongs to the process, so one registration serves every caller.
    static const QString family = [] {
        // Registered from the resource's own bytes: the font database keeps what it is given,
        // so a file read would hold a second copy for the life of the process.
        const QResource resource(symbolFontResourcePath());
        const QByteArray data =
            resource.compressionAlgorithm() == QResource::NoCompression
                ? QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()),
                                          qsizetype(resource.size()))
                : resource.uncompressedData();
        const int id = QFontDatabase::addApplicationFontFromData(data);
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (families.isEmpty()) {
            qWarning("Could not load the embedded icon font %s",
                     qUtf8Printable(symbolFontResourcePath()));
            return QStringLiteral("Material Design Icons");
        }
        return families.constFirst();
    }();
    return family;
}

} // namespace

QString symbolFontResourcePath() {
    return QStringLiteral(":/quillmere/fonts/materialdesignicons-webfont.ttf");
}

QString symbolGlyph(const QString &name) {
    const SymbolEntry *entry = findSymbol(name);
    if (!entry)
        return {};
    return QString::fromUcs4(&entry->codePoint, 1);
}

QFont symbolFont(int pixelSize) {
    QFont font(symbolFamily());
    font.setPixelSize(std::max(1, pixelSize));
    font.setStyleStrategy(QFont::NoFontMerging);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QPixmap symbolPixmap(const QString &name, int px, const QColor &color, qreal dpr) {
    const SymbolEntry *entry = findSymbol(name);
    if (!entry || px <= 0 || dpr <= 0)
        return {};

    const int device = std::max(1, qRound(px * dpr));
    QPixmap pixmap(device, device);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);

    const QFont font = symbolFont(px);
    const QString glyph = QString::fromUcs4(&entry->codePoint, 1);
    const QFontMetricsF metrics(font);
    // Centre the font's em box, which is how the icons are designed, not the ink.
    const QPointF origin((px - metrics.horizontalAdvance(glyph)) / 2.0,
                         (px - metrics.height()) / 2.0 + metrics.ascent());
    QPainterPath path;
    path.addText(origin, font, glyph);
    if (entry->cutOut != 0) {
        const qreal innerPx = px * cutOutScale;
        QFont innerFont = symbolFont(int(std::lround(innerPx)));
        const QString inner = QString::fromUcs4(&entry->cutOut, 1);
        const QFontMetricsF innerMetrics(innerFont);
        const QPointF innerOrigin((px - innerMetrics.horizontalAdvance(inner)) / 2.0,
                                  (px - innerMetrics.height()) / 2.0 + innerMetrics.ascent());
        QPainterPath hole;
        hole.addText(innerOrigin, innerFont, inner);
        path = path.subtracted(hole);
    }

    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    if (entry->outlined) {
        QPen pen(color, std::max(1.0, px / 14.0));
        pen.setJoinStyle(Qt::RoundJoin);
        painter.strokePath(path, pen);
    } else {
        painter.fillPath(path, color);
    }
    painter.end();
    return pixmap;
}

bool symbolIsOutlined(const QString &name) {
    const SymbolEntry *entry = findSymbol(name);
    return entry && entry->outlined;
}

QList<char32_t> symbolCodePoints(const QString &name) {
    const SymbolEntry *entry = findSymbol(name);
    if (!entry)
        return {};
    if (entry->cutOut != 0)
        return {entry->codePoint, entry->cutOut};
    return {entry->codePoint};
}

QStringList allSymbolNames() {
    QStringList names;
    names.reserve(qsizetype(symbolTable.size()));
    for (const auto &entry : symbolTable)
        names << QLatin1String(entry.name);
    names.sort();
    return names;
}

} // namespace quillmere
