#include "ui/widgets/roundedpanel.h"

#include "ui/style/contrast.h"
#include "ui/style/transparency.h"

#include <QPainter>

namespace quillmere {

RoundedPanel::RoundedPanel(QWidget *parent)
    : QWidget(parent) {}

void RoundedPanel::setFill(std::optional<ThemeFill> fill) {
    m_fill = fill;
    update();
}

QColor RoundedPanel::fillColor() const {
    return m_fill ? m_fill->resolve(palette(), reducesTransparency(*this))
                  : QColor(Qt::transparent);
}

QColor RoundedPanel::paintedOver(const QColor &below) const {
    return composited(fillColor(), below);
}

void RoundedPanel::setCornerRadius(qreal radius) {
    m_radius = radius;
    update();
}

void RoundedPanel::paintEvent(QPaintEvent *) {
    if (!m_fill)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fillColor());
    painter.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
}

} // namespace quillmere
