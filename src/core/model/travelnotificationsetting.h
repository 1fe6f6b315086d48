#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace quillmere {

// One pre-arrival alert, `secondsBefore` seconds before landing.
struct TravelNotificationSetting {
    QString id;
    qint64 secondsBefore = 0;
    bool enabled = false;

    // "2 min before", "30 sec before".
    QString displayName() const;
    // The identifier the scheduled alert is filed under.
    QString alertIdentifier() const { return id + QLatin1String("_alert"); }

    static QList<TravelNotificationSetting> defaults();
    bool operator==(const TravelNotificationSetting &) const = default;
};

QJsonObject toJson(const TravelNotificationSetting &setting);
std::optional<TravelNotificationSetting> decodeTravelNotificationSetting(const QJsonObject &object);

QByteArray encodeTravelNotificationSettingList(const QList<TravelNotificationSetting> &settings);
// The whole list or nothing.
std::optional<QList<TravelNotificationSetting>>
decodeTravelNotificationSettingList(const QByteArray &json);

} // namespace quillmere
