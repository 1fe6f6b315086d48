#include "core/state/recentalerts.h"

#include "core/util/clock.h"
#include "core/util/logging.h"
#include "core/util/privatefiles.h"
#include "core/util/statefolder.h"

#include <QFileInfo>

#include <algorithm>

namespace quillmere {

RecentAlerts::RecentAlerts(const Clock &clock, QString filePath, qsizetype capacity,
                           QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_file(std::move(filePath), tr("recent alerts"), lcNotify())
    , m_capacity(std::max<qsizetype>(capacity, 1)) {
    privatefiles::tightenFolder(QFileInfo(m_file.path()).absolutePath());
    load();
}

QString RecentAlerts::defaultFilePath() {
    return stateFolder() + QStringLiteral("/recent-alerts.json");
}

void RecentAlerts::load() {
    const std::optional<QByteArray> bytes = m_file.read();
    if (!bytes) {
        m_loadError = m_file.unreadableReason();
        return;
    }
    std::optional<QList<RecentAlert>> stored = recentAlertsFromJson(*bytes, &m_loadError);
    if (!stored) {
        // The next save replaces it: keep what was there.
        m_file.keepDamagedCopy(*bytes, m_clock.now(), m_loadError);
        return;
    }
    // A hand-edited file may be in any order or longer than we keep.
    std::stable_sort(stored->begin(), stored->end(),
                     [](const RecentAlert &a, const RecentAlert &b) { return a.at > b.at; });
    if (stored->size() > m_capacity)
        stored->resize(m_capacity);
    m_entries = std::move(*stored);
}

void RecentAlerts::save() {
    QString error;
    if (m_file.write(recentAlertsToJson(m_entries), &error)) {
        m_saveError.clear();
        return;
    }
    // Said once per failure spell, not for every alert while the disk stays full.
    if (m_saveError.isEmpty())
        qCWarning(lcNotify).noquote()
            << "Cannot save" << m_file.path() + QStringLiteral(":") << error;
    m_saveError = error;
}

void RecentAlerts::record(const QString &title, const QString &body, NotificationType type,
                          const QUrl &page) {
    m_entries.prepend({title, body, type, page, m_clock.now().toUTC()});
    if (m_entries.size() > m_capacity)
        m_entries.resize(m_capacity);
    save();
    Q_EMIT changed();
}

void RecentAlerts::clear() {
    m_entries.clear();
    save();
    Q_EMIT changed();
}

QString lastAlertLine(const QList<RecentAlert> &alerts, const QDateTime &now) {
    if (alerts.isEmpty())
        return {};
    const RecentAlert &last = alerts.constFirst();
    return QStringLiteral("Last alert: ") + last.title + QStringLiteral(", ") +
           timeAgoText(last.at, now);
}

} // namespace quillmere
