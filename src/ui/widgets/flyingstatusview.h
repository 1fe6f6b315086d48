#pragma once

#include "ui/widgets/roundedpanel.h"

#include <QDateTime>

namespace quillmere {

class ThemedLabel;

// The in-flight card of the travel screen: where to, the live countdown, a progress track from
// departure to landing, and the local landing time.
class FlyingStatusView final : public RoundedPanel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FlyingStatusView)
public:
    static constexpr int trackHeight = 8;

    explicit FlyingStatusView(QWidget *parent = nullptr);

    // Arrival and departure in Unix seconds; 0 when the reply lacks them.
    void setFlight(const QString &destination, qint64 timestamp, qint64 departed);
    void setSecondsRemaining(qint64 seconds);
    double currentProgress() const { return m_progress; }
    ThemedLabel *titleLabel() const { return m_title; }
    ThemedLabel *countdownLabel() const { return m_countdown; }
    ThemedLabel *landsAtLabel() const { return m_landsAt; }
    QWidget *track() const { return m_track; }

    // "Arrived!" at 0 or below, "4:10" under an hour, "1:02:05" from an hour on.
    static QString formatTime(qint64 seconds);
    // The share of the flight behind us, in [0, 1]; 0 when the flight has no positive length.
    static double progress(qint64 departed, qint64 timestamp, qint64 secondsRemaining);

private:
    void updateProgress();

    qint64 m_timestamp = 0;
    qint64 m_departed = 0;
    qint64 m_seconds = 0;
    double m_progress = 0;
    ThemedLabel *m_title = nullptr;
    ThemedLabel *m_countdown = nullptr;
    ThemedLabel *m_landsAt = nullptr;
    QWidget *m_track = nullptr;
};

} // namespace quillmere
