#pragma once

#include "core/model/notificationrule.h"
#include "core/model/tornresponse.h"
#include "core/state/changedetector.h"

#include <QList>
#include <QStringList>

namespace quillmere {

// The snoozed notifications whose reason a new reply shows gone, as the identifiers they wait
// under. A bar's reason is gone once it was spent (it fell since the previous reply, or lies below
// every enabled threshold for it, which also covers the first reply after a restart); a cooldown's
// once it runs again. Blocks missing from the reply decide nothing.
QStringList lapsedSnoozes(const ChangeSnapshots &previous, const TornResponse &newData,
                          const QList<NotificationRule> &rules);

} // namespace quillmere
