#include "ui/widgets/livecooldownitem.h"

#include "core/util/clock.h"
#include "ui/widgets/cooldownitem.h"
#include "ui/widgets/livetick.h"

#include <QVBoxLayout>

namespace quillmere {

qint64 LiveCooldownItem::remaining(qint64 originalSeconds, const QDateTime &fetchTime,
                                   const QDateTime &now) {
    const qint64 elapsed = fetchTime.isValid() && now.isValid() ? fetchTime.msecsTo(now) / 1000 : 0;
    const qint64 left = originalSeconds - elapsed;
    return left < 1 ? 0 : left;
}

LiveCooldownItem::LiveCooldownItem(const QString &label, SharedTick &tick, QWidget *parent)
    : QWidget(parent) {
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_item = new CooldownItem(label, this);
    layout->addWidget(m_item);
    m_live = new LiveTick(*this, tick, [this](const QDateTime &now) { display(now); });
}

void LiveCooldownItem::setCooldown(qint64 originalSeconds, const QDateTime &fetchTime) {
    m_originalSeconds = originalSeconds;
    m_fetchTime = fetchTime;
    display(m_live->tick().clock().now());
}

bool LiveCooldownItem::isTicking() const {
    return m_live->isSubscribed();
}

void LiveCooldownItem::display(const QDateTime &now) {
    const qint64 left = remaining(m_originalSeconds, m_fetchTime, now);
    m_item->setSeconds(left);
    // A ready cooldown stays ready until the next poll; it needs no more ticks.
    m_live->setWanted(left > 0);
}

} // namespace quillmere
