#include "core/model/travelnotificationsetting.h"

#include "core/model/jsonread.h"

namespace quillmere {

using namespace Qt::Literals::StringLiterals;

QString TravelNotificationSetting::displayName() const {
    if (secondsBefore > 59)
        return QString::number(secondsBefore / 60) + QLatin1String(" min before");
    return QString::number(secondsBefore) + QLatin1String(" sec before");
}

QList<TravelNotificationSetting> TravelNotificationSetting::defaults() {
    return {
        {QStringLiteral("travel_2min"), 120, false},
        {QStringLiteral("travel_1min"), 60, true},
        {QStringLiteral("travel_30sec"), 30, false},
        {QStringLiteral("travel_10sec"), 10, false},
    };
}

QJsonObject toJson(const TravelNotificationSetting &setting) {
    QJsonObject object;
    object.insert(QLatin1String("id"), setting.id);
    object.insert(QLatin1String("secondsBefore"), setting.secondsBefore);
    object.insert(QLatin1String("enabled"), setting.enabled);
    return object;
}

std::optional<TravelNotificationSetting>
decodeTravelNotificationSetting(const QJsonObject &object) {
    using namespace jsonread;
    TravelNotificationSetting setting;
    if (!readRequired(object, "id"_L1, setting.id, nullptr) ||
        !readRequired(object, "secondsBefore"_L1, setting.secondsBefore, nullptr) ||
        !readRequired(object, "enabled"_L1, setting.enabled, nullptr))
        return std::nullopt;
    return setting;
}

QByteArray encodeTravelNotificationSettingList(const QList<TravelNotificationSetting> &settings) {
    return jsonread::encodeList(
        settings, [](const TravelNotificationSetting &setting) { return toJson(setting); });
}

std::optional<QList<TravelNotificationSetting>>
decodeTravelNotificationSettingList(const QByteArray &json) {
    return jsonread::decodeList(json, decodeTravelNotificationSetting);
}

} // namespace quillmere
