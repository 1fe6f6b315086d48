#pragma once

#include "core/model/notificationtype.h"

#include <QList>
#include <QString>

namespace quillmere {

class SettingsStore;

// A kind of notification the user can switch off in the settings, and the on/off value that
// stores the choice.
struct AlertSwitch {
    NotificationType type;
    QString key;
    QString title;
};

// In the order the settings screen lists them.
const QList<AlertSwitch> &alertSwitches();
// False only for a kind whose switch is off.
bool alertAllowed(const SettingsStore &settings, NotificationType type);

} // namespace quillmere
