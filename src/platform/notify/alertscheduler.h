#pragma once

#include "core/model/pendingalert.h"
#include "core/util/storedfile.h"
#include "platform/notify/clockchangewatcher.h"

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
// The timer is armed for the next alert's moment, read from the wall clock, and nothing runs in
// between. A QTimer counts monotonic time, which stands still while the machine is suspended and
// ignores a clock that is set, so the plan is made again from the wall clock whenever the clock
// was set or the machine resumed (ClockChangeWatcher, and checkDue() for anyone else who learns
// of a resume). Long waits are cut to maximumWait, a backstop where neither is reported.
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
    QString filePath() const { return m_file.path(); }
    const StoredFile &storedFile() const { return m_file; }
    // Set when the saved file existed but could not be read.
    QString loadError() const { return m_loadError; }

    static constexpr std::chrono::milliseconds maximumWait{std::chrono::hours(1)};
    // True while something is pending and the timer is armed.
    bool isWatching() const { return m_timer.isActive(); }
    // How long the armed timer waits in all; -1 when it is not armed.
    qint64 armedWaitMSecs() const { return m_timer.isActive() ? m_timer.interval() : -1; }
    // True while clock changes are being watched for (only while something is pending).
    bool isWatchingClock() const { return m_clockWatcher.isEnabled(); }

    // Fires, oldest first, every alert whose moment has come by the wall clock, and arms the timer
    // for the next one. Call it when the clock may have jumped, such as after a resume.
    void checkDue();

Q_SIGNALS:
    void alertDue(const PendingAlert &alert);

private:
    void load();
    bool save(QString *error);
    void rearm();

    const Clock &m_clock;
    StoredFile m_file;
    QString m_loadError;
    QList<PendingAlert> m_alerts;
    QTimer m_timer;
    ClockChangeWatcher m_clockWatcher;
};

} // namespace quillmere
