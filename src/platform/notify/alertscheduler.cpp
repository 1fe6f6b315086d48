#include "platform/notify/alertscheduler.h"

#include "core/util/clock.h"
#include "core/util/logging.h"
#include "core/util/privatefiles.h"

#include <QFileInfo>
#include <QJsonObject>

#include <algorithm>

namespace quillmere {

AlertScheduler::AlertScheduler(const Clock &clock, QString filePath, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_file(std::move(filePath), tr("pending alerts"), lcNotify()) {
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &AlertScheduler::checkDue);
    connect(&m_clockWatcher, &ClockChangeWatcher::clockChanged, this, &AlertScheduler::checkDue);
    privatefiles::tightenFolder(QFileInfo(m_file.path()).absolutePath());
    load();
    rearm();
}

AlertScheduler::~AlertScheduler() = default;

void AlertScheduler::load() {
    QByteArray bytes;
    const std::optional<QJsonObject> stored =
        m_file.readObject(m_clock.now(), &m_loadError, &bytes);
    if (!stored)
        return;
    const DecodedPendingAlerts decoded = decodePendingAlerts(*stored, m_clock.now());
    m_alerts = decoded.alerts;
    // The next save drops what did not decode: keep it (snoozes a user would miss).
    if (decoded.garbled)
        m_file.keepDamagedCopy(bytes, m_clock.now(), QStringLiteral("some alerts are garbled"));
    if (decoded.dropped) {
        QString ignored;
        save(&ignored);
    }
}

bool AlertScheduler::save(QString *error) {
    QString reason;
    if (m_file.write(encodePendingAlerts(m_alerts), &reason))
        return true;
    *error = m_file.path() + QStringLiteral(": ") + reason;
    return false;
}

bool AlertScheduler::schedule(const PendingAlert &alert, QString *error) {
    if (alert.identifier.isEmpty() || !alert.at.isValid()) {
        *error = QStringLiteral("an alert needs an identifier and a valid time");
        return false;
    }
    PendingAlert entry = alert;
    entry.at = QDateTime::fromSecsSinceEpoch(alert.at.toSecsSinceEpoch(), Qt::UTC);
    m_alerts.removeIf([&](const PendingAlert &a) { return a.identifier == entry.identifier; });
    m_alerts.insert(std::upper_bound(m_alerts.begin(), m_alerts.end(), entry, firesBefore), entry);
    rearm();
    return save(error);
}

bool AlertScheduler::withdraw(const QStringList &identifiers, QString *error) {
    const qsizetype removed = m_alerts.removeIf(
        [&](const PendingAlert &a) { return identifiers.contains(a.identifier); });
    if (removed == 0)
        return true;
    rearm();
    return save(error);
}

void AlertScheduler::checkDue() {
    const QDateTime now = m_clock.now();
    QList<PendingAlert> due;
    while (!m_alerts.isEmpty() && m_alerts.constFirst().at <= now)
        due.append(m_alerts.takeFirst());
    if (!due.isEmpty()) {
        // Saved before anyone hears of them, so a crash in a receiver cannot fire them twice.
        QString ignored;
        save(&ignored);
    }
    rearm();
    for (const PendingAlert &alert : std::as_const(due))
        Q_EMIT alertDue(alert);
}

void AlertScheduler::rearm() {
    if (m_alerts.isEmpty()) {
        m_timer.stop();
        m_clockWatcher.setEnabled(false);
        return;
    }
    m_clockWatcher.setEnabled(true);
    const qint64 untilNext = m_clock.now().msecsTo(m_alerts.constFirst().at);
    const qint64 wait = std::clamp<qint64>(untilNext, 0, maximumWait.count());
    m_timer.start(std::chrono::milliseconds(wait));
}

} // namespace quillmere
