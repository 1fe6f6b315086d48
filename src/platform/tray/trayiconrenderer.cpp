#include "platform/tray/trayiconrenderer.h"

#include "platform/tray/symboloutlines.h"

#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>

namespace quillmere {

namespace {

QPainterPath glyphPath(char32_t codePoint, int size) {
    QPainterPath path = symbolOutline(codePoint, size);
    if (path.isEmpty()) {
        path.addEllipse(QRectF(0, 0, size * 0.6, size * 0.6));
    }
    return path;
}

} // namespace

QList<int> TrayIconRenderer::iconSizes() {
    return {16, 22, 24, 32};
}

QColor TrayIconRenderer::fillColor() {
    return QColor(0xf5, 0xf5, 0xf5);
}

QColor TrayIconRenderer::outlineColor() {
    return QColor(0x10, 0x10, 0x10, 0xb0);
}

QList<QImage> TrayIconRenderer::renderSymbol(char32_t codePoint, GlyphStyle style) {
    QList<QImage> images;
    for (const int size : iconSizes()) {
        images.append(renderSymbol(codePoint, size, style));
    }
    return images;
}

QImage TrayIconRenderer::renderSymbol(char32_t codePoint, int size, GlyphStyle style) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (size <= 0) {
        return image;
    }

    // The outline is about a tenth of the icon and at least two pixels, so one full pixel of it
    // shows outside the glyph at 16 px. That outer half must stay inside the image.
    const qreal outlineWidth = std::max(2.0, size / 10.0);
    const qreal lineWidth = std::max(1.0, size / 14.0);
    const qreal margin = outlineWidth / 2.0 + (style == GlyphStyle::Outlined ? lineWidth / 2.0 : 0);

    QPainterPath path = glyphPath(codePoint, size);
    const QRectF bounds = path.boundingRect();
    const qreal available = size - 2.0 * margin;
    const qreal extent = std::max(bounds.width(), bounds.height());
    // Keep the font's own proportions; shrink only what would not fit.
    const qreal scale = extent > available ? available / extent : 1.0;

    QTransform transform;
    transform.translate(size / 2.0, size / 2.0);
    transform.scale(scale, scale);
    transform.translate(-bounds.center().x(), -bounds.center().y());
    path = transform.map(path);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPen outlinePen(outlineColor(), outlineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    if (style == GlyphStyle::Filled) {
        painter.strokePath(path, outlinePen);
        painter.fillPath(path, fillColor());
    } else {
        QPen widePen(outlinePen);
        widePen.setWidthF(lineWidth + outlineWidth);
        painter.strokePath(path, widePen);
        painter.strokePath(
            path, QPen(fillColor(), lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    }
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

SniIconPixmap TrayIconRenderer::toIconPixmap(const QImage &image) {
    SniIconPixmap pixmap;
    if (image.isNull()) {
        return pixmap;
    }
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    pixmap.width = argb.width();
    pixmap.height = argb.height();
    pixmap.bytes.reserve(qsizetype(argb.width()) * argb.height() * 4);
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb pixel = line[x];
            pixmap.bytes.append(char(qAlpha(pixel)));
            pixmap.bytes.append(char(qRed(pixel)));
            pixmap.bytes.append(char(qGreen(pixel)));
            pixmap.bytes.append(char(qBlue(pixel)));
        }
    }
    return pixmap;
}

} // namespace quillmere
