#include "ui/widgets/tilebutton.h"

#include "ui/style/transparency.h"

#include <QBoxLayout>
#include <QFocusEvent>
#include <QPainter>

namespace quillmere {

TileButton::TileButton(Direction direction, const ThemeFill &fill, qreal radius, QWidget *parent)
    : QAbstractButton(parent)
    , m_fill(fill)
    , m_radius(radius) {
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_layout = new QBoxLayout(
        direction == Direction::row ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(4);
}

void TileButton::addToFace(QWidget *widget, int stretch, Qt::Alignment alignment) {
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_layout->addWidget(widget, stretch, alignment);
}

QColor TileButton::fillColor() const {
    return m_fill.resolve(palette(), reducesTransparency(*this));
}

QSize TileButton::sizeHint() const {
    return m_layout->totalSizeHint();
}

QSize TileButton::minimumSizeHint() const {
    return m_layout->totalMinimumSize();
}

void TileButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(fillColor());
    painter.drawRoundedRect(bounds, m_radius, m_radius);
    if (isEnabled() && (isDown() || underMouse())) {
        QColor overlay = namedColor(NamedColor::primary, palette());
        overlay.setAlphaF(isDown() ? 0.14f : 0.06f);
        painter.setBrush(overlay);
        painter.drawRoundedRect(bounds, m_radius, m_radius);
    }
    if (hasFocus() && m_keyboardFocus) {
        painter.setPen(QPen(namedColor(NamedColor::accent, palette()), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(bounds.adjusted(0.75, 0.75, -0.75, -0.75), m_radius, m_radius);
    }
}

void TileButton::focusInEvent(QFocusEvent *event) {
    m_keyboardFocus =
        event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
}

} // namespace quillmere
