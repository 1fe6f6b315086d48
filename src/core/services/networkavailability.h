#pragma once

#include <QObject>

namespace quillmere {

// Whether the machine can reach the network at all, as far as the system knows. Without that
// knowledge the answer is always "online", so polling goes on as usual.
class NetworkAvailability : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // True only when the system reports that no network is reachable.
    virtual bool isKnownOffline() const = 0;

Q_SIGNALS:
    // The network was known to be down and is reachable again.
    void cameBack();
    void wentOffline();
};

} // namespace quillmere
