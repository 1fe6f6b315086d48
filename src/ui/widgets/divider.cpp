#include "ui/widgets/divider.h"

#include "ui/style/theme.h"

#include <QPainter>

namespace quillmere {

Divider::Divider(QWidget *parent)
    : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(1);
}

void Divider::paintEvent(QPaintEvent *) {
    QColor line = namedColor(NamedColor::primary, palette());
    line.setAlphaF(0.15f);
    QPainter painter(this);
    painter.fillRect(rect(), line);
}

} // namespace quillmere
