#include "core/model/notificationrule.h"

#include "core/util/jsonfieldreader.h"

namespace quillmere {

QList<NotificationRule> NotificationRule::defaults() {
    const QString sound = QStringLiteral("default");
    return {
        {QStringLiteral("energy_full"), BarType::energy, 100, true, sound},
        {QStringLiteral("energy_high"), BarType::energy, 80, false, sound},
        {QStringLiteral("nerve_full"), BarType::nerve, 100, true, sound},
        {QStringLiteral("happy_full"), BarType::happy, 100, false, sound},
        {QStringLiteral("life_low"), BarType::life, 20, false, sound},
    };
}

QString toString(NotificationRule::BarType barType) {
    switch (barType) {
    case NotificationRule::BarType::energy:
        return QStringLiteral("Energy");
    case NotificationRule::BarType::nerve:
        return QStringLiteral("Nerve");
    case NotificationRule::BarType::happy:
        return QStringLiteral("Happy");
    case NotificationRule::BarType::life:
        return QStringLiteral("Life");
    }
    return {};
}

std::optional<NotificationRule::BarType> barTypeFromString(const QString &text) {
    for (auto barType : allBarTypes) {
        if (toString(barType) == text)
            return barType;
    }
    return std::nullopt;
}

QJsonObject toJson(const NotificationRule &rule) {
    QJsonObject object;
    object.insert(QLatin1String("id"), rule.id);
    object.insert(QLatin1String("barType"), toString(rule.barType));
    object.insert(QLatin1String("threshold"), rule.threshold);
    object.insert(QLatin1String("enabled"), rule.enabled);
    object.insert(QLatin1String("soundName"), rule.soundName);
    return object;
}

std::optional<NotificationRule> decodeNotificationRule(const QJsonObject &object) {
    JsonFieldReader reader(object);
    NotificationRule rule;
    rule.id = reader.string(QLatin1String("id"));
    const auto barType = barTypeFromString(reader.string(QLatin1String("barType")));
    rule.threshold = reader.integer(QLatin1String("threshold"));
    rule.enabled = reader.boolean(QLatin1String("enabled"));
    rule.soundName = reader.string(QLatin1String("soundName"));
    if (!reader.ok() || !barType)
        return std::nullopt;
    rule.barType = *barType;
    return rule;
}

QByteArray encodeNotificationRuleList(const QList<NotificationRule> &rules) {
    return encodeJsonList(rules, [](const NotificationRule &rule) { return toJson(rule); });
}

std::optional<QList<NotificationRule>> decodeNotificationRuleList(const QByteArray &json) {
    return decodeJsonList(json, decodeNotificationRule);
}

} // namespace quillmere
