#include "core/services/notificationservicestatus.h"

namespace quillmere {

bool NotificationServiceStatus::setMissing(bool missing) {
    if (missing == m_missing)
        return false;
    m_missing = missing;
    Q_EMIT missingChanged(missing);
    return true;
}

} // namespace quillmere
