#include "core/settings/alertswitch.h"

#include "core/settings/settingsstore.h"

namespace quillmere {

const QList<AlertSwitch> &alertSwitches() {
    static const QList<AlertSwitch> switches{
        {NotificationType::chainBonusSoon, keys::chainBonusAlerts,
         QStringLiteral("Chain Bonus Soon")},
        {NotificationType::bankInvestmentReady, keys::bankInvestmentAlerts,
         QStringLiteral("Bank Investment Ready")},
        {NotificationType::energyRefillUnused, keys::energyRefillAlerts,
         QStringLiteral("Energy Refill Reminder")},
        {NotificationType::nerveRefillUnused, keys::nerveRefillAlerts,
         QStringLiteral("Nerve Refill Reminder")},
    };
    return switches;
}

bool alertAllowed(const SettingsStore &settings, NotificationType type) {
    for (const AlertSwitch &entry : alertSwitches()) {
        if (entry.type == type)
            return settings.flag(entry.key);
    }
    return true;
}

} // namespace quillmere
