#pragma once

#include "core/model/notificationtype.h"

#include <QDateTime>
#include <QString>

namespace quillmere {

// A notification wanted at a moment, under an identifier that a newer plan replaces.
struct TimedAlert {
    QString identifier;
    QString title;
    QString body;
    NotificationType type = NotificationType::released;
    QDateTime at;
    bool operator==(const TimedAlert &) const = default;
};

} // namespace quillmere
