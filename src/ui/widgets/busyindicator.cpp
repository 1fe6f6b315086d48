#include "ui/widgets/busyindicator.h"

#include "ui/style/theme.h"

#include <QPainter>

namespace quillmere {

namespace {
constexpr int spokes = 12;
constexpr auto frameInterval = std::chrono::milliseconds(80);

// The spokes stand every 30 degrees. Their turns come from this table, and each spoke is a filled
// capsule rather than a stroked line: rotate() and the stroker would pull the sine tables and the
// stroker's square roots into every process that shows a spinner, just for twelve fixed angles.
constexpr qreal half = 0.5;
constexpr qreal sqrt3Half = 0.8660254037844386;
struct Turn {
    qreal cos;
    qreal sin;
};
constexpr Turn turns[spokes] = {{1, 0},  {sqrt3Half, half},   {half, sqrt3Half},
                                {0, 1},  {-half, sqrt3Half},  {-sqrt3Half, half},
                                {-1, 0}, {-sqrt3Half, -half}, {-half, -sqrt3Half},
                                {0, -1}, {half, -sqrt3Half},  {sqrt3Half, -half}};
} // namespace

BusyIndicator::BusyIndicator(int diameter, QWidget *parent)
    : QWidget(parent)
    , m_diameter(diameter) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_timer.setInterval(frameInterval);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % spokes;
        update();
    });
}

void BusyIndicator::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const qreal radius = m_diameter / 2.0;
    const qreal thickness = m_diameter / 11.0;
    // A line from 0.5 to 0.92 of the radius with round caps of the line's width, pointing up.
    const QRectF spoke(-thickness / 2, -radius * 0.92 - thickness / 2, thickness,
                       radius * 0.42 + thickness);
    const QPointF centre(width() / 2.0, height() / 2.0);
    const QColor base = namedColor(NamedColor::secondary, palette());
    for (int i = 0; i < spokes; ++i) {
        // The spoke at m_step is the head; the others fade behind it.
        const int age = (m_step - i + spokes) % spokes;
        QColor color = base;
        color.setAlphaF(float(1.0 - 0.75 * age / (spokes - 1)));
        painter.setBrush(color);
        const Turn &turn = turns[i];
        painter.setTransform(
            QTransform(turn.cos, turn.sin, -turn.sin, turn.cos, centre.x(), centre.y()));
        painter.drawRoundedRect(spoke, thickness / 2, thickness / 2);
    }
}

void BusyIndicator::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    m_timer.start();
}

void BusyIndicator::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    m_timer.stop();
}

} // namespace quillmere
