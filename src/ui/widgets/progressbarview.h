#pragma once

#include "ui/style/theme.h"

#include <QDateTime>
#include <QWidget>

#include <optional>

namespace quillmere {

class LiveTick;
class SharedTick;
class SymbolLabel;
class ThemedLabel;

// One of the player's bars: symbol, name and "current/maximum" over a rounded track with a
// glowing gradient fill; while not full, when it will be full ("Full in 1:15:00"), counting down
// from the poll.
class ProgressBarView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProgressBarView)
public:
    static constexpr int trackHeight = 10;
    static constexpr qreal minimumFillWidth = 4;

    ProgressBarView(const QString &label, NamedColor color, const QString &icon, SharedTick &tick,
                    QWidget *parent = nullptr);

    // `fulltime` is the seconds until full the game reported at `fetchTime`.
    void setValues(qint64 current, qint64 maximum, std::optional<qint64> fulltime = std::nullopt,
                   const QDateTime &fetchTime = {});
    qint64 current() const { return m_current; }
    qint64 maximum() const { return m_maximum; }
    NamedColor color() const { return m_color; }
    QString label() const { return m_label; }
    ThemedLabel *valueLabel() const { return m_value; }
    ThemedLabel *fullInLabel() const { return m_fullIn; }
    QWidget *track() const { return m_track; }
    bool isTicking() const;

    static bool isFull(qint64 current, qint64 maximum) { return current >= maximum; }
    // current / maximum capped at 1 (a negative current stays negative); 0 when maximum <= 0.
    static double progress(qint64 current, qint64 maximum);
    // Width of the fill on a track this wide: none at progress <= 0, otherwise at least 4.
    static qreal fillWidth(double progress, qreal trackWidth);
    static QString valueText(qint64 current, qint64 maximum);
    // What a screen reader says for the bar's value: "125 of 150".
    static QString accessibleDescriptionText(qint64 current, qint64 maximum);
    // Seconds until full at `now`, counted from the poll; 0 when unknown or passed.
    static qint64 secondsUntilFull(std::optional<qint64> fulltime, const QDateTime &fetchTime,
                                   const QDateTime &now);
    // "Full in 1:15:00"; empty when there is nothing to count down.
    static QString fullInText(qint64 secondsLeft);

private:
    void updateFullIn(const QDateTime &now);

    QString m_label;
    NamedColor m_color;
    qint64 m_current = 0;
    qint64 m_maximum = 0;
    std::optional<qint64> m_fulltime;
    QDateTime m_fetchTime;
    bool m_initialised = false;
    ThemedLabel *m_name = nullptr;
    ThemedLabel *m_value = nullptr;
    SymbolLabel *m_icon = nullptr;
    QWidget *m_track = nullptr;
    ThemedLabel *m_fullIn = nullptr;
    LiveTick *m_live = nullptr;
};

} // namespace quillmere
