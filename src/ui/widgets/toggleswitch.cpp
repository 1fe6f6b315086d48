#include "ui/widgets/toggleswitch.h"

#include "ui/style/theme.h"
#include "ui/widgets/enterkey.h"

#include <QKeyEvent>
#include <QPainter>

namespace quillmere {

ToggleSwitch::ToggleSwitch(QWidget *parent)
    : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ToggleSwitch::keyPressEvent(QKeyEvent *event) {
    if (!clickOnEnter(*this, *event))
        QAbstractButton::keyPressEvent(event);
}

void ToggleSwitch::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.45);
    const QSizeF hint = sizeHint();
    const QRectF track((width() - hint.width()) / 2.0, (height() - hint.height()) / 2.0,
                       hint.width(), hint.height());
    const qreal radius = track.height() / 2.0;

    QColor off = namedColor(NamedColor::secondary, palette());
    off.setAlphaF(0.35f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? namedColor(NamedColor::accent, palette()) : off);
    painter.drawRoundedRect(track, radius, radius);

    const qreal inset = 2;
    const qreal knob = track.height() - 2 * inset;
    const qreal x = isChecked() ? track.right() - inset - knob : track.left() + inset;
    painter.setBrush(QColor(Qt::white));
    painter.setPen(QPen(QColor(0, 0, 0, 40), 0.5));
    painter.drawEllipse(QRectF(x, track.top() + inset, knob, knob));

    if (hasFocus()) {
        painter.setPen(QPen(namedColor(NamedColor::accent, palette()), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(track.adjusted(-1.5, -1.5, 1.5, 1.5), radius + 1.5, radius + 1.5);
    }
}

} // namespace quillmere
