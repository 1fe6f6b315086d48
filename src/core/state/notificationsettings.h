#pragma once

#include "core/model/notificationrule.h"
#include "core/model/travelnotificationsetting.h"

#include <QList>
#include <QObject>
#include <QStringList>

namespace quillmere {

class SettingsStore;

// The two stored alert lists: the bar-threshold rules and the pre-arrival alerts. Each is read
// once at start; one that is missing or unreadable is replaced by the built-in list, which is
// stored at once.
class NotificationSettings final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NotificationSettings)
public:
    explicit NotificationSettings(SettingsStore &settings, QObject *parent = nullptr);

    void load();
    const QList<NotificationRule> &notificationRules() const { return m_rules; }
    const QList<TravelNotificationSetting> &travelNotificationSettings() const { return m_travel; }
    // Replaces the setting with the same id and stores the list; false (nothing stored) for an
    // unknown id.
    bool updateTravelNotificationSetting(const TravelNotificationSetting &setting);
    // The identifier of every pre-arrival alert the list can schedule, enabled or not, so a
    // switched-off or hand-added alert is withdrawn as well.
    QStringList travelAlertIdentifiers() const;

Q_SIGNALS:
    void notificationRulesChanged();
    void travelNotificationSettingsChanged();

private:
    void saveNotificationRules();
    void saveTravelNotificationSettings();

    SettingsStore &m_settings;
    QList<NotificationRule> m_rules;
    QList<TravelNotificationSetting> m_travel;
};

} // namespace quillmere
