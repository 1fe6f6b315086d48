#pragma once

#include "core/model/tornresponse.h"
#include "ui/style/theme.h"

#include <QDateTime>
#include <QWidget>

namespace quillmere {

class LiveTick;
class RoundedPanel;
class SharedTick;
class ThemedLabel;

// Hospital and jail badges: the time left, counting down on the shared tick from the reply's
// release time, over "Out at 14:05". A badge goes away when its time runs out, without waiting
// for the next poll to say so.
class StatusBadgesView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StatusBadgesView)
public:
    explicit StatusBadgesView(SharedTick &tick, QWidget *parent = nullptr);

    void setStatus(const Status &status, const QDateTime &now);
    // True while the status has a badge to show at `now`: hospital or jail with time left.
    static bool showsBadge(const Status &status, const QDateTime &now);
    // True when a badge is shown.
    bool hasBadges() const { return m_hasBadges; }
    bool isTicking() const;
    RoundedPanel *hospitalBadge() const { return m_hospital.badge; }
    RoundedPanel *jailBadge() const { return m_jail.badge; }
    ThemedLabel *hospitalTimeLabel() const { return m_hospital.time; }
    ThemedLabel *jailTimeLabel() const { return m_jail.time; }
    ThemedLabel *hospitalOutLabel() const { return m_hospital.out; }
    ThemedLabel *jailOutLabel() const { return m_jail.out; }

    // "0:00" at 0 or below, "59:59" under an hour, "2:03:04" from an hour on.
    static QString formatTime(qint64 seconds);

private:
    struct Badge {
        RoundedPanel *badge = nullptr;
        ThemedLabel *time = nullptr;
        ThemedLabel *out = nullptr;
    };

    Badge makeBadge(const QString &symbol, const QString &title, NamedColor color);
    void display(const QDateTime &now);

    Status m_status;
    bool m_hasBadges = false;
    Badge m_hospital;
    Badge m_jail;
    LiveTick *m_live = nullptr;
};

} // namespace quillmere
