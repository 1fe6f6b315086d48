#include "core/util/sharedtick.h"

#include "core/util/clock.h"

#include <utility>

namespace quillmere {

namespace {

// Lands a little after the second turns, so a countdown read at the tick shows the new second.
constexpr int boundarySlackMs = 5;

} // namespace

TickSubscription::TickSubscription(SharedTick *tick)
    : m_tick(tick) {
    if (m_tick)
        m_tick->acquire();
}

TickSubscription::TickSubscription(TickSubscription &&other) noexcept
    : m_tick(std::exchange(other.m_tick, nullptr)) {}

TickSubscription &TickSubscription::operator=(TickSubscription &&other) noexcept {
    if (this != &other) {
        reset();
        m_tick = std::exchange(other.m_tick, nullptr);
    }
    return *this;
}

TickSubscription::~TickSubscription() {
    reset();
}

void TickSubscription::reset() {
    if (m_tick)
        m_tick->release();
    m_tick = nullptr;
}

SharedTick::SharedTick(const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock) {
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &SharedTick::fire);
}

std::optional<std::chrono::milliseconds> SharedTick::armedWait() const {
    if (!m_timer.isActive())
        return std::nullopt;
    return std::chrono::milliseconds(m_timer.interval());
}

void SharedTick::fire() {
    if (m_subscribers > 0)
        arm();
    Q_EMIT ticked(m_clock.now());
}

void SharedTick::acquire() {
    if (m_subscribers++ == 0)
        arm();
}

void SharedTick::release() {
    if (m_subscribers > 0 && --m_subscribers == 0)
        m_timer.stop();
}

void SharedTick::arm() {
    const qint64 intoSecond = m_clock.now().toMSecsSinceEpoch() % 1000;
    m_timer.start(int(1000 - intoSecond) + boundarySlackMs);
}

} // namespace quillmere
