#pragma once

#include "core/model/tornresponse.h"
#include "ui/style/theme.h"

#include <QDateTime>
#include <QWidget>

namespace quillmere {

class RoundedPanel;
class ThemedLabel;

// Hospital and jail badges with the time left. Evaluated when the status changes, it does not
// tick by itself.
class StatusBadgesView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StatusBadgesView)
public:
    explicit StatusBadgesView(QWidget *parent = nullptr);

    void setStatus(const Status &status, const QDateTime &now);
    // True for the statuses that have a badge: hospital and jail.
    static bool showsBadge(const Status &status);
    // True when a badge is shown.
    bool hasBadges() const { return m_hasBadges; }
    RoundedPanel *hospitalBadge() const { return m_hospital; }
    RoundedPanel *jailBadge() const { return m_jail; }
    ThemedLabel *hospitalTimeLabel() const { return m_hospitalTime; }
    ThemedLabel *jailTimeLabel() const { return m_jailTime; }

    // "0:00" at 0 or below, "59:59" under an hour, "2:03:04" from an hour on.
    static QString formatTime(qint64 seconds);

private:
    RoundedPanel *makeBadge(const QString &symbol, const QString &title, NamedColor color,
                            ThemedLabel *&time);

    bool m_hasBadges = false;
    RoundedPanel *m_hospital = nullptr;
    RoundedPanel *m_jail = nullptr;
    ThemedLabel *m_hospitalTime = nullptr;
    ThemedLabel *m_jailTime = nullptr;
};

} // namespace quillmere
