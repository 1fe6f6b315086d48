#include "ui/widgets/trendplot.h"

#include "ui/style/theme.h"
#include "ui/widgets/accessibility.h"
#include "ui/widgets/focusframe.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace quillmere {

namespace {

constexpr qreal markerRadius = 3.0;

} // namespace

TrendPlot::TrendPlot(NamedColor color, QWidget *parent)
    : QWidget(parent)
    , m_color(color) {
    installAccessibleInterfaces();
    setMouseTracking(true);
    // A stop in the Tab order, so the keyboard reaches each day as the pointer does.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TrendPlot::setPoints(const QList<history::PlotPoint> &points, const QStringList &labels) {
    Q_ASSERT(labels.size() == points.size());
    m_points = points;
    m_labels = labels;
    m_low = m_high = 0;
    if (!m_points.isEmpty()) {
        const auto [low, high] =
            std::minmax_element(m_points.cbegin(), m_points.cend(),
                                [](const auto &a, const auto &b) { return a.value < b.value; });
        m_low = low->value;
        m_high = high->value;
    }
    setHovered(-1);
    update();
}

QSize TrendPlot::sizeHint() const {
    return {240, 52};
}

QSize TrendPlot::minimumSizeHint() const {
    return {60, 52};
}

QRectF TrendPlot::plotArea() const {
    // Room for the marker at the edges.
    const qreal inset = markerRadius + 1;
    return QRectF(rect()).adjusted(inset, inset, -inset, -inset);
}

QPointF TrendPlot::position(int index) const {
    const QRectF area = plotArea();
    const QDate first = m_points.first().day;
    const qint64 span = std::max<qint64>(1, first.daysTo(m_points.last().day));
    const qreal x = area.left() + area.width() * qreal(first.daysTo(m_points[index].day)) / span;
    // A flat line sits in the middle rather than on the floor.
    const qreal range = qreal(m_high - m_low);
    const qreal share = range > 0 ? qreal(m_points[index].value - m_low) / range : 0.5;
    return {x, area.bottom() - area.height() * share};
}

int TrendPlot::indexAt(int x) const {
    int nearest = -1;
    qreal best = 0;
    for (int i = 0; i < m_points.size(); ++i) {
        const qreal distance = std::abs(position(i).x() - x);
        if (nearest < 0 || distance < best) {
            nearest = i;
            best = distance;
        }
    }
    return nearest;
}

QRect TrendPlot::dayRect(int index) const {
    if (index < 0 || index >= m_points.size())
        return {};
    const qreal x = position(index).x();
    const qreal left = index > 0 ? (position(index - 1).x() + x) / 2 : 0;
    const qreal right = index + 1 < m_points.size() ? (x + position(index + 1).x()) / 2 : width();
    return QRectF(left, 0, right - left, height()).toAlignedRect();
}

void TrendPlot::paintEvent(QPaintEvent * /*event*/) {
    if (m_points.size() < 2)
        return;
    if (hasFocus())
        paintFocusFrame(*this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor line = namedColor(m_color, palette());
    const QRectF area = plotArea();

    QPainterPath path(position(0));
    for (int i = 1; i < m_points.size(); ++i)
        path.lineTo(position(i));
    QPainterPath fill = path;
    fill.lineTo(position(int(m_points.size()) - 1).x(), area.bottom());
    fill.lineTo(position(0).x(), area.bottom());
    fill.closeSubpath();
    QColor faint = line;
    faint.setAlphaF(isDarkPalette(palette()) ? 0.22 : 0.15);
    painter.fillPath(fill, faint);
    painter.setPen(QPen(line, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path);

    if (m_hovered >= 0) {
        const QPointF at = position(m_hovered);
        QColor guide = palette().color(QPalette::WindowText);
        guide.setAlphaF(0.35);
        painter.setPen(QPen(guide, 1, Qt::DashLine));
        painter.drawLine(QPointF(at.x(), area.top()), QPointF(at.x(), area.bottom()));
        painter.setPen(QPen(palette().color(QPalette::Window), 1.5));
        painter.setBrush(line);
        painter.drawEllipse(at, markerRadius, markerRadius);
    }
}

void TrendPlot::mouseMoveEvent(QMouseEvent *event) {
    setHovered(m_points.size() < 2 ? -1 : indexAt(qRound(event->position().x())));
    QWidget::mouseMoveEvent(event);
}

void TrendPlot::leaveEvent(QEvent *event) {
    setHovered(-1);
    QWidget::leaveEvent(event);
}

void TrendPlot::keyPressEvent(QKeyEvent *event) {
    const int last = int(m_points.size()) - 1;
    if (last < 1) {
        QWidget::keyPressEvent(event);
        return;
    }
    // The first press starts at the newest day, where a player looks first.
    switch (event->key()) {
    case Qt::Key_Left:
        setHovered(m_hovered < 0 ? last : std::max(0, m_hovered - 1));
        break;
    case Qt::Key_Right:
        setHovered(m_hovered < 0 ? last : std::min(last, m_hovered + 1));
        break;
    case Qt::Key_Home:
        setHovered(0);
        break;
    case Qt::Key_End:
        setHovered(last);
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

void TrendPlot::focusInEvent(QFocusEvent *event) {
    update();
    QWidget::focusInEvent(event);
}

void TrendPlot::focusOutEvent(QFocusEvent *event) {
    setHovered(-1);
    update();
    QWidget::focusOutEvent(event);
}

void TrendPlot::setHovered(int index) {
    if (index == m_hovered)
        return;
    m_hovered = index;
    update();
    Q_EMIT hoveredChanged(index);
    if (hasFocus())
        announceChosenDay();
}

void TrendPlot::announceChosenDay() {
    // Screen readers do not speak a focused object's new name (Qt sends the object, not the
    // name, with the change); they do speak a newly focused item. Without a chosen day the
    // focus is the plot again.
    QAccessibleEvent focus(this, QAccessible::Focus);
    if (m_hovered >= 0)
        focus.setChild(m_hovered);
    QAccessible::updateAccessibility(&focus);
}

} // namespace quillmere
