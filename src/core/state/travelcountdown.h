#pragma once

#include "core/model/tornresponse.h"
#include "core/util/sharedtick.h"

#include <QObject>

#include <optional>

namespace quillmere {

class Clock;

// The live seconds-to-landing while the player flies. It holds the shared 1-second tick only
// while the last applied reply says the player is in the air.
class TravelCountdown final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TravelCountdown)
public:
    TravelCountdown(const Clock &clock, SharedTick &tick, QObject *parent = nullptr);

    // Re-evaluates after an applied reply: subscribes to, keeps or lets go of the tick.
    void manage(const std::optional<Travel> &travel, const QDateTime &fetchTime);
    qint64 secondsRemaining() const { return m_seconds; }
    bool isRunning() const { return m_subscription.isActive(); }

Q_SIGNALS:
    // Emitted on every tick, even when unchanged.
    void secondsRemainingUpdated(qint64 seconds);

private:
    void update();
    void stop();

    const Clock &m_clock;
    SharedTick &m_tick;
    TickSubscription m_subscription;
    std::optional<Travel> m_travel;
    QDateTime m_fetchTime;
    qint64 m_seconds = 0;
};

} // namespace quillmere
