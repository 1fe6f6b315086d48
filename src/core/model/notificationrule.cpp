#include "core/model/notificationrule.h"

#include "core/model/jsonread.h"

namespace quillmere {

using namespace Qt::Literals::StringLiterals;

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
    using namespace jsonread;
    NotificationRule rule;
    QString barTypeText;
    if (!readRequired(object, "id"_L1, rule.id, nullptr) ||
        !readRequired(object, "barType"_L1, barTypeText, nullptr) ||
        !readRequired(object, "threshold"_L1, rule.threshold, nullptr) ||
        !readRequired(object, "enabled"_L1, rule.enabled, nullptr) ||
        !readRequired(object, "soundName"_L1, rule.soundName, nullptr))
        return std::nullopt;
    const auto barType = barTypeFromString(barTypeText);
    if (!barType)
        return std::nullopt;
    rule.barType = *barType;
    return rule;
}

QByteArray encodeNotificationRuleList(const QList<NotificationRule> &rules) {
    return jsonread::encodeList(rules, [](const NotificationRule &rule) { return toJson(rule); });
}

std::optional<QList<NotificationRule>> decodeNotificationRuleList(const QByteArray &json) {
    return jsonread::decodeList(json, decodeNotificationRule);
}

} // namespace quillmere
