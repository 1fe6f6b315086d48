#pragma once

#include "core/model/notificationtype.h"
#include "core/model/quiethours.h"

#include "core/util/storedfile.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimeZone>

namespace quillmere {

class Clock;
class Notifier;
class SettingsStore;

struct HeldAlert {
    QString title;
    QString body;
    NotificationType type = NotificationType::released;
    QDateTime at;
    bool operator==(const HeldAlert &) const = default;
};

// The quiet hours chosen in the settings.
QuietHours quietHoursFrom(const SettingsStore &settings);

// Notifications raised during quiet hours wait here, silent, and are kept in a private file so
// they outlive a restart. One summary notification lists them when the range ends: it waits with
// the notifier's scheduled alerts, which already survive restarts, suspends and clock changes.
class HeldAlerts final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HeldAlerts)
public:
    static constexpr NotificationType summaryType = NotificationType::quietHoursSummary;

    // `notifier` shows the summary; `zone` is the one the range is read in (the system's in the
    // app).
    HeldAlerts(Notifier &notifier, const Clock &clock, const SettingsStore &settings,
               QString filePath, QTimeZone zone = QTimeZone::systemTimeZone(),
               QObject *parent = nullptr);

    // True when the notification must wait rather than be shown now. The summary itself always
    // passes, and its coming means what it lists has been told.
    bool hold(const QString &title, const QString &body, NotificationType type);
    // Delivers what waits once the range is over (the app was closed at its end, or the
    // settings changed), or plans the summary for the range's end. Runs at start and whenever a
    // quiet-hours setting changes.
    void review();

    const QList<HeldAlert> &held() const { return m_held; }
    QString filePath() const { return m_file.path(); }
    const StoredFile &storedFile() const { return m_file; }
    // Set when the file existed but could not be read or held no JSON object; a copy of a
    // damaged one is kept aside.
    QString loadError() const { return m_loadError; }

    static QString summaryTitle() { return QStringLiteral("While You Were Away"); }
    static QString summaryIdentifier() { return QStringLiteral("quiet_hours_summary"); }

Q_SIGNALS:
    void heldChanged();

private:
    void load();
    void save();
    void planSummary();
    void deliver();
    QString summaryBody() const;

    Notifier &m_notifier;
    const Clock &m_clock;
    const SettingsStore &m_settings;
    StoredFile m_file;
    QTimeZone m_zone;
    QString m_loadError;
    QList<HeldAlert> m_held;
};

} // namespace quillmere
