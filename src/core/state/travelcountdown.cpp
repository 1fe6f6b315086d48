#include "core/state/travelcountdown.h"

#include "core/util/clock.h"

namespace quillmere {

TravelCountdown::TravelCountdown(const Clock &clock, SharedTick &tick, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_tick(tick) {
    connect(&m_tick, &SharedTick::ticked, this, [this] {
        if (m_subscription.isActive())
            update();
    });
}

void TravelCountdown::manage(const std::optional<Travel> &travel, const QDateTime &fetchTime) {
    if (travel && travel->isTraveling()) {
        m_travel = travel;
        m_fetchTime = fetchTime;
        update();
        if (!m_subscription.isActive())
            m_subscription = m_tick.subscribe();
        return;
    }
    stop();
}

void TravelCountdown::update() {
    m_seconds = (m_travel && m_travel->isTraveling())
                    ? m_travel->remainingSeconds(m_fetchTime, m_clock.now())
                    : 0;
    Q_EMIT secondsRemainingUpdated(m_seconds);
}

void TravelCountdown::stop() {
    m_subscription.reset();
    m_travel.reset();
    m_seconds = 0;
    Q_EMIT secondsRemainingUpdated(m_seconds);
}

} // namespace quillmere
