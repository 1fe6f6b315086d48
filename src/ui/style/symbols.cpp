#include "ui/style/symbols.h"

#include "ui/style/symboltable.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QResource>

#include <algorithm>
#include <cmath>

namespace quillmere {

namespace {

// How much of the disc the cut-out glyph spans.
constexpr qreal cutOutScale = 0.62;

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
