#pragma once

#include "core/model/notificationtype.h"

#include "core/util/storedfile.h"

#include <QList>
#include <QString>

#include <optional>

namespace quillmere {

// A notification the server has shown, remembered so a click or a snooze can be answered.
struct DeliveredNotification {
    uint id = 0;
    // Unique bus name of the server that numbered it: ids mean nothing to any other server.
    QString server;
    NotificationType type = NotificationType::energy;
    QString title;
    QString body;

    bool operator==(const DeliveredNotification &) const = default;
};

// The notifications still on screen or in the server's list, kept in a JSON file so a click on
// one raised before a restart still opens its page. Bounded: the oldest are forgotten first.
class DeliveredNotifications {
public:
    static constexpr qsizetype defaultCapacity = 64;

    explicit DeliveredNotifications(QString filePath, qsizetype capacity = defaultCapacity);

    // Remembers `entry`. Entries of any other server go: a new server numbers afresh.
    void add(const DeliveredNotification &entry);
    std::optional<DeliveredNotification> find(const QString &server, uint id) const;
    void remove(const QString &server, uint id);
    // Forgets everything numbered by `server`, once it has gone from the bus.
    void forgetServer(const QString &server);

    // Oldest first.
    QList<DeliveredNotification> entries() const { return m_entries; }
    QString filePath() const { return m_file.path(); }
    const StoredFile &storedFile() const { return m_file; }
    // Set when the saved file existed but could not be read.
    QString loadError() const { return m_loadError; }

private:
    void load();
    void save();

    StoredFile m_file;
    qsizetype m_capacity;
    QString m_loadError;
    QList<DeliveredNotification> m_entries;
};

} // namespace quillmere
