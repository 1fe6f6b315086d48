#pragma once

#include "core/model/recentalert.h"

#include "core/util/storedfile.h"

#include <QList>
#include <QObject>
#include <QString>

namespace quillmere {

class Clock;

// The last notifications the app raised, newest first, kept in a private JSON file so the list
// survives a restart. Bounded: the oldest go first. A file that cannot be read is kept aside
// before the list starts afresh.
class RecentAlerts final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecentAlerts)
public:
    static constexpr qsizetype defaultCapacity = 50;

    RecentAlerts(const Clock &clock, QString filePath, qsizetype capacity = defaultCapacity,
                 QObject *parent = nullptr);

    // A notification raised now.
    void record(const QString &title, const QString &body, NotificationType type, const QUrl &page);
    void clear();

    const QList<RecentAlert> &entries() const { return m_entries; }
    QString filePath() const { return m_file.path(); }
    const StoredFile &storedFile() const { return m_file; }
    // Set when the saved file existed but could not be read.
    QString loadError() const { return m_loadError; }
    // Set after a save that failed; the list in memory is still whole.
    QString saveError() const { return m_saveError; }

    // $XDG_STATE_HOME/quillmere/recent-alerts.json
    static QString defaultFilePath();

Q_SIGNALS:
    void changed();

private:
    void load();
    void save();

    const Clock &m_clock;
    StoredFile m_file;
    qsizetype m_capacity;
    QString m_loadError;
    QString m_saveError;
    QList<RecentAlert> m_entries;
};

// The tray tooltip's last line: "Last alert: Energy 100%! ⚡️, 5m ago"; empty with no alert.
QString lastAlertLine(const QList<RecentAlert> &alerts, const QDateTime &now);

} // namespace quillmere
