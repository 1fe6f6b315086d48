#pragma once

#include "core/services/networkavailability.h"

#include <QNetworkInformation>

namespace quillmere {

// Reachability from Qt's network information backend (NetworkManager on most desktops). When no
// backend can be loaded it never reports offline.
class QtNetworkAvailability final : public NetworkAvailability {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QtNetworkAvailability)
public:
    explicit QtNetworkAvailability(QObject *parent = nullptr);
    bool isKnownOffline() const override;

    // What the backend's reachability means for polling; pure, for tests.
    static bool meansOffline(QNetworkInformation::Reachability reachability);

private:
    void reachabilityChanged(QNetworkInformation::Reachability reachability);

    bool m_offline = false;
};

} // namespace quillmere
