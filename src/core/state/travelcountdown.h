#pragma once

#include "core/model/tornresponse.h"
#include "core/util/clock.h"

#include <QObject>
#include <QTimer>

#include <optional>

namespace quillmere {

// The live seconds-to-landing while the player flies. Its 1-second timer exists only while the
// last applied reply says the player is in the air.
class TravelCountdown final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TravelCountdown)
public:
    explicit TravelCountdown(const Clock &clock, QObject *parent = nullptr);

    // Re-evaluates after an applied reply: starts, keeps or stops the timer.
    void manage(const std::optional<Travel> &travel, const QDateTime &fetchTime);
    qint64 secondsRemaining() const { return m_seconds; }

Q_SIGNALS:
    // Emitted on every tick, even when unchanged.
    void secondsRemainingUpdated(qint64 seconds);

private:
    void update();
    void stop();

    const Clock &m_clock;
    QTimer m_timer;
    std::optional<Travel> m_travel;
    QDateTime m_fetchTime;
    qint64 m_seconds = 0;
};

} // namespace quillmere
