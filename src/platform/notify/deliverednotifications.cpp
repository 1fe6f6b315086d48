#include "platform/notify/deliverednotifications.h"

#include "core/model/jsonread.h"
#include "core/model/storedalert.h"
#include "core/util/clock.h"
#include "core/util/logging.h"
#include "core/util/privatefiles.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace quillmere {

namespace {

QJsonObject toJson(const DeliveredNotification &entry) {
    return {
        {QStringLiteral("id"), qint64(entry.id)},       {QStringLiteral("server"), entry.server},
        {QStringLiteral("type"), toString(entry.type)}, {QStringLiteral("title"), entry.title},
        {QStringLiteral("body"), entry.body},
    };
}

std::optional<DeliveredNotification> fromJson(const QJsonObject &object) {
    const QJsonValue id = object.value(QLatin1String("id"));
    const QJsonValue server = object.value(QLatin1String("server"));
    const std::optional<StoredAlertText> text = readStoredAlertText(object);
    if (!id.isDouble() || !server.isString() || server.toString().isEmpty() || !text)
        return std::nullopt;
    // Ids are unsigned 32-bit and never 0.
    const double number = id.toDouble();
    if (number < 1 || number > 4294967295.0 || number != double(qint64(number)))
        return std::nullopt;
    return DeliveredNotification{uint(qint64(number)), server.toString(), text->type, text->title,
                                 text->body};
}

} // namespace

DeliveredNotifications::DeliveredNotifications(QString filePath, qsizetype capacity)
    : m_file(std::move(filePath),
             QCoreApplication::translate("DeliveredNotifications", "shown notifications"),
             lcNotify())
    , m_capacity(std::max<qsizetype>(capacity, 1)) {
    privatefiles::tightenFolder(QFileInfo(m_file.path()).absolutePath());
    load();
}

void DeliveredNotifications::load() {
    const std::optional<QJsonObject> stored = m_file.readObject(SystemClock().now(), &m_loadError);
    if (!stored)
        return;
    for (const DeliveredNotification &entry :
         jsonread::recordsIn(*stored, QLatin1String("notifications"), fromJson)) {
        m_entries.removeIf([&](const DeliveredNotification &e) {
            return e.id == entry.id && e.server == entry.server;
        });
        m_entries.append(entry);
    }
    // A hand-edited or older file may hold more than we keep.
    if (m_entries.size() > m_capacity)
        m_entries.remove(0, m_entries.size() - m_capacity);
}

void DeliveredNotifications::save() {
    QJsonArray list;
    for (const DeliveredNotification &entry : m_entries)
        list.append(toJson(entry));
    QString error;
    const QByteArray bytes =
        QJsonDocument(QJsonObject{{QStringLiteral("notifications"), list}}).toJson();
    if (!m_file.write(bytes, &error))
        qCWarning(lcNotify).noquote()
            << "Cannot save" << m_file.path() + QStringLiteral(":") << error;
}

void DeliveredNotifications::add(const DeliveredNotification &entry) {
    m_entries.removeIf([&](const DeliveredNotification &e) {
        return e.server != entry.server || e.id == entry.id;
    });
    m_entries.append(entry);
    if (m_entries.size() > m_capacity)
        m_entries.remove(0, m_entries.size() - m_capacity);
    save();
}

std::optional<DeliveredNotification> DeliveredNotifications::find(const QString &server,
                                                                  uint id) const {
    for (const DeliveredNotification &entry : m_entries) {
        if (entry.id == id && entry.server == server)
            return entry;
    }
    return std::nullopt;
}

void DeliveredNotifications::remove(const QString &server, uint id) {
    const qsizetype removed = m_entries.removeIf(
        [&](const DeliveredNotification &e) { return e.id == id && e.server == server; });
    if (removed > 0)
        save();
}

void DeliveredNotifications::forgetServer(const QString &server) {
    if (server.isEmpty())
        return;
    const qsizetype removed =
        m_entries.removeIf([&](const DeliveredNotification &e) { return e.server == server; });
    if (removed > 0)
        save();
}

} // namespace quillmere
