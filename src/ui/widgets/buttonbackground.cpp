#include "ui/widgets/buttonbackground.h"

#include "ui/style/theme.h"

#include <QAbstractButton>
#include <QPainter>

namespace quillmere {

void paintButtonBackground(QPainter &painter, const QAbstractButton &button, qreal radius,
                           const std::optional<QColor> &fill, bool keyboardFocus) {
    const QRectF bounds(button.rect());
    if (fill) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(*fill);
        painter.drawRoundedRect(bounds, radius, radius);
        if (button.isEnabled() && (button.isDown() || button.underMouse())) {
            QColor overlay = namedColor(NamedColor::primary, button.palette());
            overlay.setAlphaF(button.isDown() ? 0.14f : 0.06f);
            painter.setBrush(overlay);
            painter.drawRoundedRect(bounds, radius, radius);
        }
    }
    if (button.hasFocus() && keyboardFocus) {
        painter.setPen(QPen(namedColor(NamedColor::accent, button.palette()), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(bounds.adjusted(0.75, 0.75, -0.75, -0.75), radius, radius);
    }
}

} // namespace quillmere
