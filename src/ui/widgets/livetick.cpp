#include "ui/widgets/livetick.h"

#include "core/util/clock.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QWidget>

namespace quillmere {

LiveTick::LiveTick(QWidget &owner, SharedTick &tick, Handler handler)
    : QObject(&owner)
    , m_owner(owner)
    , m_tick(tick)
    , m_handler(std::move(handler)) {
    m_owner.installEventFilter(this);
}

void LiveTick::setWanted(bool wanted) {
    if (m_wanted == wanted)
        return;
    m_wanted = wanted;
    reconsider();
}

bool LiveTick::eventFilter(QObject *watched, QEvent *event) {
    if (watched == &m_owner && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        reconsider();
    return QObject::eventFilter(watched, event);
}

void LiveTick::reconsider() {
    const bool live = m_wanted && m_owner.isVisible();
    if (live == m_subscription.isActive())
        return;
    if (!live) {
        disconnect(m_connection);
        m_subscription.reset();
        return;
    }
    m_subscription = m_tick.subscribe();
    m_connection = connect(&m_tick, &SharedTick::ticked, this,
                           [this](const QDateTime &now) { m_handler(now); });
    // Time went on while hidden: catch up before the next second.
    m_handler(m_tick.clock().now());
}

void pinToSizeHint(QLabel &label) {
    // A label's size hint never drops below its minimum size, so the old pin has to go before
    // the hint can tell a narrower text.
    label.setMinimumSize(0, 0);
    label.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    label.setFixedSize(label.sizeHint());
}

void setTickingText(QLabel &label, const QString &text) {
    const QString old = label.text();
    if (old == text)
        return;
    const QFontMetrics metrics(label.font());
    const bool sameWidth = metrics.horizontalAdvance(old) == metrics.horizontalAdvance(text) &&
                           label.minimumSize() == label.maximumSize();
    label.setText(text);
    // The common tick: same width, so the pinned label repaints alone. Otherwise it takes its
    // new width, narrower as well as wider, and stays flush with its column.
    if (!sameWidth)
        pinToSizeHint(label);
}

} // namespace quillmere
