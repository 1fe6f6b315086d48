#include "ui/widgets/segmentedcontrol.h"

#include "ui/style/contrast.h"
#include "ui/style/theme.h"
#include "ui/widgets/accessibility.h"
#include "ui/widgets/paintedbackground.h"

#include <QAccessible>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace quillmere {

namespace {
constexpr int horizontalTextPadding = 8;
constexpr int verticalTextPadding = 3;
constexpr qreal cornerRadius = 5;
} // namespace

SegmentedControl::SegmentedControl(const QStringList &labels, QWidget *parent)
    : QWidget(parent)
    , m_labels(labels) {
    installAccessibleInterfaces();
    setFont(quillmere::font(FontRole::caption));
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SegmentedControl::setCurrentIndex(int index) {
    if (index < -1 || index >= m_labels.size())
        index = -1;
    if (index == m_current)
        return;
    m_current = index;
    update();
    QAccessibleValueChangeEvent changed(this, index >= 0 ? m_labels.at(index) : QString());
    QAccessible::updateAccessibility(&changed);
    if (hasFocus())
        announceFocusedSegment();
}

void SegmentedControl::announceFocusedSegment() {
    if (m_current < 0 || !QAccessible::isActive())
        return;
    QAccessibleEvent focus(this, QAccessible::Focus);
    focus.setChild(m_current);
    QAccessible::updateAccessibility(&focus);
}

void SegmentedControl::focusInEvent(QFocusEvent *event) {
    QWidget::focusInEvent(event);
    // Qt announces the control itself once this handler has returned; the chosen segment is
    // announced after that, or screen readers are left on the control and never read the choice.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (hasFocus())
                announceFocusedSegment();
        },
        Qt::QueuedConnection);
}

QSize SegmentedControl::sizeHint() const {
    const QFontMetrics fm = fontMetrics();
    int widest = 0;
    for (const QString &label : m_labels)
        widest = std::max(widest, fm.horizontalAdvance(label));
    const int count = std::max<int>(1, int(m_labels.size()));
    return {count * (widest + 2 * horizontalTextPadding), fm.height() + 2 * verticalTextPadding};
}

QSize SegmentedControl::minimumSizeHint() const {
    const QSize hint = sizeHint();
    return {int(m_labels.size()) * 24, hint.height()};
}

QRect SegmentedControl::segmentRect(int index) const {
    const int count = int(m_labels.size());
    if (index < 0 || index >= count)
        return {};
    const int left = index * width() / count;
    const int right = (index + 1) * width() / count;
    return {left, 0, right - left, height()};
}

QColor SegmentedControl::segmentBackground(int index) const {
    if (index == m_current && index >= 0)
        return composited(namedColor(NamedColor::accentFill, palette()), backgroundBehind(*this));
    return composited(trackColor(), backgroundBehind(*this));
}

QColor SegmentedControl::segmentTextColor(int index) const {
    const bool selected = index == m_current && index >= 0;
    const QColor text = selected ? QColor(Qt::white) : namedColor(NamedColor::primary, palette());
    return readableText(text, segmentBackground(index));
}

QColor SegmentedControl::trackColor() const {
    QColor track = namedColor(NamedColor::secondary, palette());
    track.setAlphaF(0.14f);
    return track;
}

int SegmentedControl::segmentAt(const QPoint &pos) const {
    for (int i = 0; i < m_labels.size(); ++i) {
        if (segmentRect(i).contains(pos))
            return i;
    }
    return -1;
}

void SegmentedControl::pick(int index) {
    if (index < 0 || index >= m_labels.size())
        return;
    setCurrentIndex(index);
    Q_EMIT activated(index);
}

void SegmentedControl::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.45);
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor track = trackColor();
    QColor border = namedColor(NamedColor::secondary, palette());
    border.setAlphaF(0.35f);
    painter.setPen(QPen(border, 1));
    painter.setBrush(track);
    painter.drawRoundedRect(bounds, cornerRadius, cornerRadius);

    const QColor fill = namedColor(NamedColor::accentFill, palette());
    const QColor text = namedColor(NamedColor::primary, palette());
    for (int i = 0; i < m_labels.size(); ++i) {
        const QRectF segment = QRectF(segmentRect(i)).adjusted(1.5, 1.5, -1.5, -1.5);
        const bool selected = i == m_current;
        if (selected) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(fill);
            painter.drawRoundedRect(segment, cornerRadius - 1, cornerRadius - 1);
        } else if (i > 0 && i - 1 != m_current) {
            painter.setPen(QPen(border, 1));
            const qreal x = segmentRect(i).left() + 0.5;
            painter.drawLine(QPointF(x, bounds.top() + 4), QPointF(x, bounds.bottom() - 4));
        }
        if (i == m_pressed && !selected) {
            QColor pressed = text;
            pressed.setAlphaF(0.1f);
            painter.setPen(Qt::NoPen);
            painter.setBrush(pressed);
            painter.drawRoundedRect(segment, cornerRadius - 1, cornerRadius - 1);
        }
        painter.setPen(segmentTextColor(i));
        painter.drawText(
            segment, Qt::AlignCenter,
            fontMetrics().elidedText(m_labels.at(i), Qt::ElideRight, int(segment.width()) - 2));
    }
    if (hasFocus()) {
        painter.setPen(QPen(namedColor(NamedColor::accent, palette()), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(bounds, cornerRadius, cornerRadius);
    }
}

void SegmentedControl::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressed = segmentAt(event->position().toPoint());
    update();
}

void SegmentedControl::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const int released = segmentAt(event->position().toPoint());
    const int pressed = m_pressed;
    m_pressed = -1;
    update();
    if (released >= 0 && released == pressed)
        pick(released);
}

void SegmentedControl::keyPressEvent(QKeyEvent *event) {
    const int count = int(m_labels.size());
    if (count == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Left:
        pick(m_current <= 0 ? 0 : m_current - 1);
        break;
    case Qt::Key_Right:
        pick(m_current < 0 ? 0 : std::min(count - 1, m_current + 1));
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
}

} // namespace quillmere
