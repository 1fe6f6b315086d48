#include "platform/power/sleepwatcher.h"

#include "core/util/logging.h"

namespace quillmere {

namespace {

const QString service = QStringLiteral("org.freedesktop.login1");
const QString objectPath = QStringLiteral("/org/freedesktop/login1");
const QString interfaceName = QStringLiteral("org.freedesktop.login1.Manager");
const QString signalName = QStringLiteral("PrepareForSleep");

} // namespace

SleepWatcher::SleepWatcher(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_bus(bus) {
    if (!m_bus.isConnected())
        return;
    // Bound to the name: only its owner, logind itself, is heard, never a look-alike sender.
    m_listening = m_bus.connect(service, objectPath, interfaceName, signalName, this,
                                SLOT(onPrepareForSleep(bool)));
    if (!m_listening)
        qCWarning(lcNotify) << "Cannot listen for resume from suspend";
}

SleepWatcher::~SleepWatcher() {
    if (m_listening)
        m_bus.disconnect(service, objectPath, interfaceName, signalName, this,
                         SLOT(onPrepareForSleep(bool)));
}

void SleepWatcher::onPrepareForSleep(bool goingToSleep) {
    if (goingToSleep)
        return;
    qCInfo(lcNotify) << "Resumed from suspend";
    Q_EMIT resumed();
}

} // namespace quillmere
