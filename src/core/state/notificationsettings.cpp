#include "core/state/notificationsettings.h"

#include "core/settings/settingsstore.h"

#include <algorithm>

namespace quillmere {

NotificationSettings::NotificationSettings(SettingsStore &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings) {}

void NotificationSettings::load() {
    m_rules = m_settings.loadOrDefault(keys::notificationRules, decodeNotificationRuleList,
                                       NotificationRule::defaults(), encodeNotificationRuleList);
    Q_EMIT notificationRulesChanged();
    m_travel = m_settings.loadOrDefault(
        keys::travelNotificationSettings, decodeTravelNotificationSettingList,
        TravelNotificationSetting::defaults(), encodeTravelNotificationSettingList);
    Q_EMIT travelNotificationSettingsChanged();
}

bool NotificationSettings::updateTravelNotificationSetting(
    const TravelNotificationSetting &setting) {
    const auto it =
        std::find_if(m_travel.begin(), m_travel.end(),
                     [&](const TravelNotificationSetting &s) { return s.id == setting.id; });
    if (it == m_travel.end())
        return false;
    *it = setting;
    saveTravelNotificationSettings();
    Q_EMIT travelNotificationSettingsChanged();
    return true;
}

QStringList NotificationSettings::travelAlertIdentifiers() const {
    QStringList ids;
    for (const TravelNotificationSetting &setting : m_travel) {
        const QString id = setting.alertIdentifier();
        if (!ids.contains(id))
            ids.append(id);
    }
    return ids;
}

void NotificationSettings::saveNotificationRules() {
    m_settings.setDocument(keys::notificationRules, encodeNotificationRuleList(m_rules));
}

void NotificationSettings::saveTravelNotificationSettings() {
    m_settings.setDocument(keys::travelNotificationSettings,
                           encodeTravelNotificationSettingList(m_travel));
}

} // namespace quillmere
