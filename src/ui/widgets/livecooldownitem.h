#pragma once

#include <QDateTime>
#include <QWidget>

namespace quillmere {

class CooldownItem;
class LiveTick;
class SharedTick;

// A cooldown counting down once a second from the poll that reported it, so reopening the panel
// a minute later shows a minute less. Draws what CooldownItem draws for the seconds left.
class LiveCooldownItem final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LiveCooldownItem)
public:
    LiveCooldownItem(const QString &label, SharedTick &tick, QWidget *parent = nullptr);

    void setCooldown(qint64 originalSeconds, const QDateTime &fetchTime);
    CooldownItem *item() const { return m_item; }
    bool isTicking() const;

    // Seconds left at `now`: the reported seconds minus the whole seconds since the poll, and 0
    // once below 1. A clock set back after the poll gives more than reported.
    static qint64 remaining(qint64 originalSeconds, const QDateTime &fetchTime,
                            const QDateTime &now);

private:
    void display(const QDateTime &now);

    qint64 m_originalSeconds = 0;
    QDateTime m_fetchTime;
    CooldownItem *m_item = nullptr;
    LiveTick *m_live = nullptr;
};

} // namespace quillmere
