#include "core/state/notificationsettings.h"

#include "core/settings/settingsstore.h"

#include <algorithm>

namespace quillmere {

NotificationSettings::NotificationSettings(SettingsStore &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings) {}

void NotificationSettings::load() {
    const auto rules = m_settings.document(keys::notificationRules);
    if (auto decoded = rules ? decodeNotificationRuleList(*rules) : std::nullopt) {
        m_rules = *decoded;
    } else {
        m_rules = NotificationRule::defaults();
        saveNotificationRules();
    }
    Q_EMIT notificationRulesChanged();

    const auto travel = m_settings.document(keys::travelNotificationSettings);
    if (auto decoded = travel ? decodeTravelNotificationSettingList(*travel) : std::nullopt) {
        m_travel = *decoded;
    } else {
        m_travel = TravelNotificationSetting::defaults();
        saveTravelNotificationSettings();
    }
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
