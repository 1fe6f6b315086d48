#include "core/state/heldalerts.h"

#include "core/model/jsonread.h"
#include "core/model/storedalert.h"
#include "core/services/notifier.h"
#include "core/settings/settingsstore.h"
#include "core/util/clock.h"
#include "core/util/logging.h"
#include "core/util/privatefiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace quillmere {

namespace {

QTime fromMinutes(int minutes) {
    return QTime(0, 0).addSecs(qint64(minutes) * 60);
}

QJsonObject toJson(const HeldAlert &alert) {
    return {{QStringLiteral("title"), alert.title},
            {QStringLiteral("body"), alert.body},
            {QStringLiteral("type"), toString(alert.type)},
            {QStringLiteral("at"), alert.at.toUTC().toString(Qt::ISODate)}};
}

std::optional<HeldAlert> fromJson(const QJsonObject &object) {
    const std::optional<StoredAlertText> text = readStoredAlertText(object);
    const std::optional<QDateTime> at = readStoredAlertTime(object);
    if (!text || !at)
        return std::nullopt;
    return HeldAlert{text->title, text->body, text->type, *at};
}

} // namespace

QuietHours quietHoursFrom(const SettingsStore &settings) {
    return {settings.flag(keys::quietHours), fromMinutes(settings.number(keys::quietHoursStart)),
            fromMinutes(settings.number(keys::quietHoursEnd))};
}

HeldAlerts::HeldAlerts(Notifier &notifier, const Clock &clock, const SettingsStore &settings,
                       QString filePath, QTimeZone zone, QObject *parent)
    : QObject(parent)
    , m_notifier(notifier)
    , m_clock(clock)
    , m_settings(settings)
    , m_file(std::move(filePath), tr("held notifications"), lcNotify())
    , m_zone(std::move(zone)) {
    load();
    connect(&settings, &SettingsStore::valueChanged, this, [this](const QString &key) {
        if (key == keys::quietHours || key == keys::quietHoursStart || key == keys::quietHoursEnd)
            review();
    });
}

bool HeldAlerts::hold(const QString &title, const QString &body, NotificationType type) {
    if (type == summaryType) {
        if (!m_held.isEmpty()) {
            m_held.clear();
            save();
            Q_EMIT heldChanged();
        }
        return false;
    }
    const QDateTime now = m_clock.now();
    if (!isQuietAt(quietHoursFrom(m_settings), now, m_zone))
        return false;
    m_held.append({title, body, type, now});
    save();
    planSummary();
    Q_EMIT heldChanged();
    return true;
}

void HeldAlerts::review() {
    if (m_held.isEmpty())
        return;
    if (isQuietAt(quietHoursFrom(m_settings), m_clock.now(), m_zone))
        planSummary();
    else
        deliver();
}

void HeldAlerts::planSummary() {
    const QDateTime end = quietHoursEndAfter(quietHoursFrom(m_settings), m_clock.now(), m_zone);
    m_notifier.scheduleNotification(summaryTitle(), summaryBody(), summaryType, end,
                                    summaryIdentifier());
}

void HeldAlerts::deliver() {
    const QString body = summaryBody();
    m_held.clear();
    save();
    Q_EMIT heldChanged();
    m_notifier.withdrawNotifications({summaryIdentifier()});
    m_notifier.send(summaryTitle(), body, summaryType);
}

QString HeldAlerts::summaryBody() const {
    QStringList titles;
    for (const HeldAlert &alert : m_held)
        titles.append(alert.title);
    return quietHoursSummaryBody(titles);
}

void HeldAlerts::load() {
    const std::optional<QJsonObject> stored = m_file.readObject(m_clock.now(), &m_loadError);
    if (!stored)
        return;
    m_held = jsonread::recordsIn(*stored, QLatin1String("alerts"), fromJson);
}

void HeldAlerts::save() {
    QJsonArray alerts;
    for (const HeldAlert &alert : m_held)
        alerts.append(toJson(alert));
    const QByteArray bytes =
        QJsonDocument(QJsonObject{{QStringLiteral("alerts"), alerts}}).toJson();
    QString error;
    // Kept in memory for this run when the file cannot take it; the old file stays whole.
    if (!m_file.write(bytes, &error))
        qCWarning(lcNotify).noquote() << "The held notifications could not be saved:" << error;
}

} // namespace quillmere
