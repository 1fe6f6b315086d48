#include "ui/widgets/overlaybackdrop.h"

#include "ui/style/contrast.h"

#include "ui/style/transparency.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace quillmere {

namespace {
// Stands in for a blurred material: the window colour, mostly opaque, so what lies underneath
// only shows as a faint shape and never competes with the overlay's own text.
constexpr float materialOpacity = 0.78f;
} // namespace

OverlayBackdrop::OverlayBackdrop(TintRole role, QWidget *parent)
    : QWidget(parent)
    , m_role(role)
    , m_layout(new QVBoxLayout(this)) {
    m_layout->setAlignment(Qt::AlignCenter);
    if (parent) {
        setGeometry(parent->rect());
        parent->installEventFilter(this);
    }
}

QColor OverlayBackdrop::backdropColor() const {
    return quillmere::backdropColor(m_role, reducesTransparency(*this), palette());
}

QColor OverlayBackdrop::paintedOver(const QColor &below) const {
    QColor colour = below;
    if (!reducesTransparency(*this)) {
        QColor material = namedColor(NamedColor::windowBackground, palette());
        material.setAlphaF(materialOpacity);
        colour = composited(material, colour);
    }
    return composited(backdropColor(), colour);
}

void OverlayBackdrop::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    if (!reducesTransparency(*this)) {
        QColor material = namedColor(NamedColor::windowBackground, palette());
        material.setAlphaF(materialOpacity);
        painter.fillRect(rect(), material);
    }
    painter.fillRect(rect(), backdropColor());
}

bool OverlayBackdrop::eventFilter(QObject *watched, QEvent *event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

// Nothing under the backdrop may be reached through it.
void OverlayBackdrop::mousePressEvent(QMouseEvent *event) {
    event->accept();
}
void OverlayBackdrop::wheelEvent(QWheelEvent *event) {
    event->accept();
}

} // namespace quillmere
