#include "ui/widgets/overlaybackdrop.h"

#include "ui/style/contrast.h"

#include "ui/style/transparency.h"

#include <QEvent>
#include <QHideEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace quillmere {

namespace {
// The window colour over what lies underneath, mostly opaque, so that never competes with the
// overlay's own text.
constexpr float materialOpacity = 0.78f;
// Shrinking the picture by this much and smoothly back blurs away anything the size of text.
constexpr int blurFactor = 12;

QImage blurred(const QImage &image) {
    const QSize small = (image.size() / blurFactor).expandedTo(QSize(1, 1));
    return image.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .scaled(image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
} // namespace

OverlayBackdrop::OverlayBackdrop(TintRole role, QWidget *parent, Material material)
    : QWidget(parent)
    , m_role(role)
    , m_material(material)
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

void OverlayBackdrop::takeSnapshot() {
    m_snapshotStale = false;
    m_snapshot = QPixmap();
    QWidget *under = parentWidget();
    if (!under || m_material != Material::blurred || size().isEmpty())
        return;
    const qreal dpr = devicePixelRatioF();
    QImage shot(size() * dpr, QImage::Format_ARGB32_Premultiplied);
    shot.setDevicePixelRatio(dpr);
    shot.fill(namedColor(NamedColor::windowBackground, palette()));
    QPainter painter(&shot);
    // Everything beneath this layer: the parent's other children, never another overlay.
    for (QObject *object : under->children()) {
        auto *child = qobject_cast<QWidget *>(object);
        if (!child || child == this || child->isWindow() || child->isHidden() ||
            qobject_cast<OverlayBackdrop *>(child))
            continue;
        child->render(&painter, child->pos(), QRegion(), QWidget::DrawChildren);
    }
    painter.end();
    m_snapshot = QPixmap::fromImage(blurred(shot));
}

void OverlayBackdrop::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    m_snapshotStale = true;
}

void OverlayBackdrop::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    // A window-sized picture: the loading overlay hides for good after the first data, so it
    // is not kept for a showing that may never come. The next one takes a fresh picture.
    m_snapshot = QPixmap();
    m_snapshotStale = true;
}

void OverlayBackdrop::paintEvent(QPaintEvent *) {
    if (m_snapshotStale)
        takeSnapshot();
    QPainter painter(this);
    if (!m_snapshot.isNull())
        painter.drawPixmap(0, 0, m_snapshot);
    if (!reducesTransparency(*this)) {
        QColor material = namedColor(NamedColor::windowBackground, palette());
        material.setAlphaF(materialOpacity);
        painter.fillRect(rect(), material);
    }
    painter.fillRect(rect(), backdropColor());
}

bool OverlayBackdrop::eventFilter(QObject *watched, QEvent *event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        m_snapshotStale = true;
    }
    // What lies beneath was laid out anew.
    if (watched == parentWidget() && event->type() == QEvent::LayoutRequest)
        m_snapshotStale = true;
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
