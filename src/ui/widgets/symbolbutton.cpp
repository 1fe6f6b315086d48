#include "ui/widgets/symbolbutton.h"

#include "ui/style/contrast.h"
#include "ui/style/symbols.h"
#include "ui/style/transparency.h"
#include "ui/widgets/accessibility.h"
#include "ui/widgets/buttonbackground.h"
#include "ui/widgets/enterkey.h"

#include <QEvent>
#include <QFocusEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace quillmere {

namespace {
constexpr qreal disabledOpacity = 0.45;
constexpr qreal pressedOpacity = 0.6;
} // namespace

SymbolButton::SymbolButton(const QString &text, QWidget *parent)
    : QAbstractButton(parent) {
    installAccessibleInterfaces();
    setText(text);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFontRole(m_fontRole);
}

void SymbolButton::setSymbol(const QString &name, int pixelSize, std::optional<NamedColor> color) {
    m_symbol = name;
    m_symbolSize = pixelSize;
    m_symbolColor = color;
    updateGeometry();
    update();
}

void SymbolButton::setTrailingSymbol(const QString &name, int pixelSize, NamedColor color) {
    m_trailingSymbol = name;
    m_trailingSize = pixelSize;
    m_trailingColor = color;
    updateGeometry();
    update();
}

void SymbolButton::setArrangement(Arrangement arrangement) {
    m_arrangement = arrangement;
    updateGeometry();
    update();
}

void SymbolButton::setFontRole(FontRole role, QFont::Weight weight) {
    m_fontRole = role;
    m_weight = weight;
    applyFont();
}

void SymbolButton::setFontPixelSize(int pixels) {
    m_fontPixelSize = pixels;
    applyFont();
}

void SymbolButton::applyFont() {
    QFont f = quillmere::font(m_fontRole);
    f.setWeight(m_weight);
    if (m_fontPixelSize > 0)
        f.setPixelSize(m_fontPixelSize);
    setFont(f);
    updateGeometry();
}

void SymbolButton::setTextColor(NamedColor color) {
    m_textColor = color;
    update();
}

void SymbolButton::setFill(std::optional<ThemeFill> fill) {
    m_fill = fill;
    update();
}

QColor SymbolButton::fillColor() const {
    return m_fill ? m_fill->resolve(palette(), reducesTransparency(*this))
                  : QColor(Qt::transparent);
}

QColor SymbolButton::paintedOver(const QColor &below) const {
    return composited(fillColor(), below);
}

QColor SymbolButton::drawnTextColor() const {
    return readableText(namedColor(m_textColor, palette()), backgroundBehind(*this));
}

void SymbolButton::setCornerRadius(qreal radius) {
    m_radius = radius;
    update();
}

void SymbolButton::setPadding(const QMargins &padding) {
    m_padding = padding;
    updateGeometry();
    update();
}

void SymbolButton::setSpacing(int spacing) {
    m_spacing = spacing;
    updateGeometry();
    update();
}

void SymbolButton::setContentAlignment(Qt::Alignment alignment) {
    m_alignment = alignment;
    update();
}

int SymbolButton::symbolExtent() const {
    return m_symbol.isEmpty() ? 0 : m_symbolSize;
}

QSize SymbolButton::sizeHint() const {
    const QFontMetrics fm = fontMetrics();
    const bool hasText = !text().isEmpty();
    const QSize textSize = hasText ? fm.size(Qt::TextSingleLine, text()) : QSize(0, 0);
    const int s = symbolExtent();
    const int gap = (s > 0 && hasText) ? m_spacing : 0;
    int w = 0;
    int h = 0;
    if (m_arrangement == Arrangement::symbolAbove) {
        w = std::max(s, textSize.width());
        h = s + gap + textSize.height();
    } else {
        w = s + gap + textSize.width();
        h = std::max(s, textSize.height());
    }
    if (!m_trailingSymbol.isEmpty()) {
        w += 2 * m_spacing + m_trailingSize;
        h = std::max(h, m_trailingSize);
    }
    return {w + m_padding.left() + m_padding.right(), h + m_padding.top() + m_padding.bottom()};
}

QSize SymbolButton::minimumSizeHint() const {
    // Text may be elided, but the symbols and the height stay.
    const QSize hint = sizeHint();
    const int symbols = symbolExtent() + (m_trailingSymbol.isEmpty() ? 0 : m_trailingSize);
    return {std::min(hint.width(), symbols + m_padding.left() + m_padding.right() + 24),
            hint.height()};
}

void SymbolButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const std::optional<QColor> fill =
        m_fill ? std::optional<QColor>(m_fill->resolve(palette(), reducesTransparency(*this)))
               : std::nullopt;
    paintButtonBackground(painter, *this, m_radius, fill, m_keyboardFocus);

    if (!isEnabled())
        painter.setOpacity(disabledOpacity);
    else if (isDown() && !m_fill)
        painter.setOpacity(pressedOpacity);

    const QRect content = rect().marginsRemoved(m_padding);
    const QColor textColor = drawnTextColor();
    const QColor symbolColor = m_symbolColor ? namedColor(*m_symbolColor, palette()) : textColor;
    const qreal dpr = devicePixelRatioF();
    const QFontMetrics fm = fontMetrics();
    const int s = symbolExtent();
    const bool hasText = !text().isEmpty();
    const int gap = (s > 0 && hasText) ? m_spacing : 0;

    int available = content.width();
    if (!m_trailingSymbol.isEmpty()) {
        available -= m_trailingSize + 2 * m_spacing;
        const QPixmap trailing = symbolPixmap(m_trailingSymbol, m_trailingSize,
                                              namedColor(m_trailingColor, palette()), dpr);
        painter.drawPixmap(QPointF(content.right() + 1 - m_trailingSize,
                                   content.top() + (content.height() - m_trailingSize) / 2.0),
                           trailing);
    }

    painter.setPen(textColor);
    painter.setFont(font());
    if (m_arrangement == Arrangement::symbolAbove) {
        const int blockHeight = s + gap + (hasText ? fm.height() : 0);
        const int top = content.top() + (content.height() - blockHeight) / 2;
        if (s > 0) {
            painter.drawPixmap(QPointF(content.left() + (content.width() - s) / 2.0, top),
                               symbolPixmap(m_symbol, s, symbolColor, dpr));
        }
        if (hasText) {
            const QString shown = fm.elidedText(text(), Qt::ElideRight, content.width());
            painter.drawText(QRect(content.left(), top + s + gap, content.width(), fm.height()),
                             Qt::AlignHCenter | Qt::AlignVCenter, shown);
        }
        return;
    }

    const int textRoom = std::max(0, available - s - gap);
    const QString shown = hasText ? fm.elidedText(text(), Qt::ElideRight, textRoom) : QString();
    const int blockWidth = s + gap + fm.horizontalAdvance(shown);
    int left = content.left();
    if (m_alignment & Qt::AlignHCenter)
        left += std::max(0, (available - blockWidth) / 2);
    if (s > 0) {
        painter.drawPixmap(QPointF(left, content.top() + (content.height() - s) / 2.0),
                           symbolPixmap(m_symbol, s, symbolColor, dpr));
    }
    if (hasText) {
        painter.drawText(QRect(left + s + gap, content.top(), textRoom, content.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, shown);
    }
}

void SymbolButton::changeEvent(QEvent *event) {
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::ApplicationFontChange)
        applyFont();
}

void SymbolButton::keyPressEvent(QKeyEvent *event) {
    if (!clickOnEnter(*this, *event))
        QAbstractButton::keyPressEvent(event);
}

void SymbolButton::focusInEvent(QFocusEvent *event) {
    m_keyboardFocus =
        event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
}

} // namespace quillmere
