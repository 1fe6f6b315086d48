#include "core/api/qtnetworkavailability.h"

#include "core/util/logging.h"

namespace quillmere {

QtNetworkAvailability::QtNetworkAvailability(QObject *parent)
    : NetworkAvailability(parent) {
    if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        qCDebug(lcNetwork) << "No network information backend; reachability is not watched";
        return;
    }
    QNetworkInformation *info = QNetworkInformation::instance();
    m_offline = meansOffline(info->reachability());
    connect(info, &QNetworkInformation::reachabilityChanged, this,
            &QtNetworkAvailability::reachabilityChanged);
}

bool QtNetworkAvailability::isKnownOffline() const {
    return m_offline;
}

bool QtNetworkAvailability::meansOffline(QNetworkInformation::Reachability reachability) {
    // Only a plain "disconnected" pauses polling: "local" or "site" may still reach the game
    // through a proxy, and "unknown" is no evidence at all.
    return reachability == QNetworkInformation::Reachability::Disconnected;
}

void QtNetworkAvailability::reachabilityChanged(QNetworkInformation::Reachability reachability) {
    const bool offline = meansOffline(reachability);
    if (offline == m_offline)
        return;
    m_offline = offline;
    qCInfo(lcNetwork) << (offline ? "Network unreachable; polls are paused"
                                  : "Network reachable again");
    if (offline)
        Q_EMIT wentOffline();
    else
        Q_EMIT cameBack();
}

} // namespace quillmere
