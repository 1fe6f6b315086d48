#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <optional>

namespace quillmere {

class Clock;
class SharedTick;

// Keeps the shared tick running while it exists. Movable, not copyable.
class TickSubscription {
public:
    TickSubscription() = default;
    explicit TickSubscription(SharedTick *tick);
    TickSubscription(TickSubscription &&other) noexcept;
    TickSubscription &operator=(TickSubscription &&other) noexcept;
    TickSubscription(const TickSubscription &) = delete;
    TickSubscription &operator=(const TickSubscription &) = delete;
    ~TickSubscription();

    bool isActive() const { return !m_tick.isNull(); }
    void reset();

private:
    QPointer<SharedTick> m_tick;
};

// The one 1-second heartbeat of every live display (countdowns, chain timers, the flight card,
// the tray label while flying). It fires just after each wall-clock second of the injected
// clock, and only while someone holds a subscription, so a hidden panel costs no wake-ups.
class SharedTick final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SharedTick)
public:
    explicit SharedTick(const Clock &clock, QObject *parent = nullptr);

    [[nodiscard]] TickSubscription subscribe() { return TickSubscription(this); }
    bool isRunning() const { return m_subscribers > 0; }
    int subscriberCount() const { return m_subscribers; }
    const Clock &clock() const { return m_clock; }
    // The wait the timer was last started with, while it runs; nothing while it is stopped.
    std::optional<std::chrono::milliseconds> armedWait() const;

    // Delivers one tick at the clock's current time and re-arms for the next second. This is
    // the timer's own path; tests call it after moving a fake clock.
    void fire();

Q_SIGNALS:
    void ticked(const QDateTime &now);

private:
    friend class TickSubscription;
    void acquire();
    void release();
    void arm();

    const Clock &m_clock;
    QTimer m_timer;
    int m_subscribers = 0;
};

} // namespace quillmere
