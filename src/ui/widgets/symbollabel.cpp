#include "ui/widgets/symbollabel.h"

#include "ui/style/symbols.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

namespace quillmere {

SymbolLabel::SymbolLabel(const QString &symbol, int pixelSize, NamedColor color, QWidget *parent)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_pixelSize(pixelSize)
    , m_color(color) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SymbolLabel::setSymbol(const QString &symbol) {
    m_symbol = symbol;
    update();
}

void SymbolLabel::setColorRole(NamedColor color) {
    m_color = color;
    m_gradient.reset();
    update();
}

void SymbolLabel::setGradient(NamedColor from, NamedColor to) {
    m_gradient = std::make_pair(from, to);
    update();
}

void SymbolLabel::setBoxWidth(int width) {
    m_boxWidth = width;
    updateGeometry();
}

QSize SymbolLabel::sizeHint() const {
    return {std::max(m_pixelSize, m_boxWidth), m_pixelSize};
}

void SymbolLabel::paintEvent(QPaintEvent *) {
    const qreal dpr = devicePixelRatioF();
    QPixmap pixmap;
    if (m_gradient) {
        pixmap = symbolPixmap(m_symbol, m_pixelSize, Qt::white, dpr);
        if (!pixmap.isNull()) {
            QPainter tint(&pixmap);
            tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
            QLinearGradient gradient(0, 0, m_pixelSize, m_pixelSize);
            gradient.setColorAt(0, namedColor(m_gradient->first, palette()));
            gradient.setColorAt(1, namedColor(m_gradient->second, palette()));
            tint.fillRect(QRectF(0, 0, m_pixelSize, m_pixelSize), gradient);
        }
    } else {
        QColor color = namedColor(m_color, palette());
        if (!isEnabled())
            color.setAlphaF(color.alphaF() * 0.45f);
        pixmap = symbolPixmap(m_symbol, m_pixelSize, color, dpr);
    }
    if (pixmap.isNull())
        return;
    QPainter painter(this);
    const QPointF topLeft((width() - m_pixelSize) / 2.0, (height() - m_pixelSize) / 2.0);
    painter.drawPixmap(topLeft, pixmap);
}

} // namespace quillmere
