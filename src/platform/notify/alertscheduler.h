#pragma once

#include "platform/notify/pendingalert.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>

namespace quillmere {

class Clock;

// One-shot alerts by identifier, kept in a JSON file so they outlive the process.
//
// Waiting is done against the wall clock, never with one long timer: a QTimer counts monotonic
// time, which stands still while the machine is suspended, so an alert armed for "in ten minutes"
// before a suspend would fire ten minutes after waking. Instead, while anything is pending, the
// clock is looked at again at least every checkInterval (and exactly at the next moment when that
// is sooner), so an alert fires on time, and at the latest one interval after a wake-up or a jump
// of the system clock.
class AlertScheduler final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AlertScheduler)
public:
    // Loads the alerts saved at `filePath`, dropping those whose moment passed while nobody was
    // watching: they are never fired late after a restart.
    AlertScheduler(const Clock &clock, QString filePath, QObject *parent = nullptr);
    ~AlertScheduler() override;

    // Replaces an alert pending under the same identifier. The moment is cut to whole seconds.
    // False with `error` set when it could not be saved (it is still kept for this run) or has no
    // identifier or time (then it is not kept).
    bool schedule(const PendingAlert &alert, QString *error);
    // Forgets the alerts under these identifiers; unknown ones are ignored.
    bool withdraw(const QStringList &identifiers, QString *error);

    // Sorted by moment.
    QList<PendingAlert> pending() const { return m_alerts; }
    QString filePath() const { return m_filePath; }
    // Set when the saved file existed but could not be read.
    QString loadError() const { return m_loadError; }

    void setCheckInterval(std::chrono::milliseconds interval);
    std::chrono::milliseconds checkInterval() const { return m_checkInterval; }
    // True while something is pending and the clock is being watched.
    bool isWatching() const { return m_timer.isActive(); }

    // Fires, oldest first, every alert whose moment has come.
    void checkDue();

Q_SIGNALS:
    void alertDue(const PendingAlert &alert);

private:
    void load();
    bool save(QString *error) const;
    void rearm();

    const Clock &m_clock;
    QString m_filePath;
    QString m_loadError;
    QList<PendingAlert> m_alerts;
    QTimer m_timer;
    std::chrono::milliseconds m_checkInterval{std::chrono::seconds(1)};
};

} // namespace quillmere
