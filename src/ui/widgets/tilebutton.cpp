#include "ui/widgets/tilebutton.h"

#include "ui/style/contrast.h"
#include "ui/style/transparency.h"
#include "ui/widgets/buttonbackground.h"
#include "ui/widgets/enterkey.h"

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

QColor TileButton::paintedOver(const QColor &below) const {
    return composited(fillColor(), below);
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
    paintButtonBackground(painter, *this, m_radius, fillColor(), m_keyboardFocus);
}

void TileButton::keyPressEvent(QKeyEvent *event) {
    if (!clickOnEnter(*this, *event))
        QAbstractButton::keyPressEvent(event);
}

void TileButton::focusInEvent(QFocusEvent *event) {
    m_keyboardFocus =
        event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
}

} // namespace quillmere
