#include "platform/status/statusservice.h"

#include "core/state/appstate.h"
#include "core/state/statusreport.h"
#include "core/util/clock.h"
#include "core/util/logging.h"

#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QFileInfo>
#include <QJsonDocument>

#include <limits>

namespace quillmere {

StatusService::StatusService(QDBusConnection bus, AppState &state, const Clock &clock,
                             std::function<void()> showPanel, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_state(state)
    , m_clock(clock)
    , m_showPanel(std::move(showPanel)) {
    m_countdownEnd.setSingleShot(true);
    // A coarse timer over hours may fire seconds early, before anything has changed.
    m_countdownEnd.setTimerType(Qt::PreciseTimer);
    connect(&m_countdownEnd, &QTimer::timeout, this, &StatusService::announce);
    connect(&m_state, &AppState::stateChanged, this, &StatusService::announce);
    connect(&m_state, &AppState::errorMsgChanged, this, &StatusService::announce);

    if (!m_bus.isConnected())
        return;
    m_registered = m_bus.registerObject(objectPath(), this,
                                        QDBusConnection::ExportScriptableSlots |
                                            QDBusConnection::ExportScriptableSignals);
    if (m_registered && !m_bus.registerService(serviceName())) {
        m_bus.unregisterObject(objectPath());
        m_registered = false;
        // Panels and `--status` will not reach this instance; say why.
        qCWarning(lcAppState, "The status service is not offered: %s is held by %s",
                  qUtf8Printable(serviceName()), qUtf8Printable(nameOwner(m_bus)));
    }
}

QString StatusService::nameOwner(const QDBusConnection &bus) {
    QDBusConnectionInterface *daemon = bus.interface();
    if (!daemon)
        return {};
    const QDBusReply<QString> owner = daemon->serviceOwner(serviceName());
    if (!owner.isValid())
        return {};
    QString text = owner.value();
    const QDBusReply<uint> pid = daemon->servicePid(serviceName());
    if (pid.isValid()) {
        text += QStringLiteral(" (pid ") + QString::number(pid.value());
        const QString program =
            QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid.value())).symLinkTarget();
        if (!program.isEmpty())
            text += QStringLiteral(", ") + program;
        text += QLatin1Char(')');
    }
    return text;
}

StatusService::~StatusService() {
    if (m_registered) {
        m_bus.unregisterService(serviceName());
        m_bus.unregisterObject(objectPath());
    }
}

QJsonObject StatusService::report() const {
    return statusJson(statusInputsOf(m_state), m_clock.now());
}

QString StatusService::Status() const {
    return QString::fromUtf8(QJsonDocument(report()).toJson(QJsonDocument::Compact));
}

void StatusService::Refresh() {
    m_state.refreshNow();
}

void StatusService::ShowPanel() {
    if (m_showPanel)
        m_showPanel();
}

std::optional<std::chrono::milliseconds> StatusService::armedWait() const {
    if (!m_countdownEnd.isActive())
        return std::nullopt;
    return std::chrono::milliseconds(m_countdownEnd.interval());
}

void StatusService::announce() {
    const StatusInputs inputs = statusInputsOf(m_state);
    const QDateTime now = m_clock.now();
    const QJsonObject status = statusJson(inputs, now);
    Q_EMIT StatusChanged(QString::fromUtf8(QJsonDocument(status).toJson(QJsonDocument::Compact)));
    // Wake once, when the report next changes by itself, rather than every second.
    m_countdownEnd.start(announcementDelayMs(inputs, now));
}

} // namespace quillmere
