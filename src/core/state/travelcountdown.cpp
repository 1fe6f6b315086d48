#include "core/state/travelcountdown.h"

namespace quillmere {

TravelCountdown::TravelCountdown(const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock) {
    m_timer.setInterval(1000);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &TravelCountdown::update);
}

void TravelCountdown::manage(const std::optional<Travel> &travel, const QDateTime &fetchTime) {
    if (travel && travel->isTraveling()) {
        m_travel = travel;
        m_fetchTime = fetchTime;
        update();
        if (!m_timer.isActive())
            m_timer.start();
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
    m_timer.stop();
    m_travel.reset();
    m_seconds = 0;
    Q_EMIT secondsRemainingUpdated(m_seconds);
}

} // namespace quillmere
