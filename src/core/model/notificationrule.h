#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace quillmere {

// A bar-threshold rule: notify when a bar rises to `threshold` percent.
struct NotificationRule {
    // The text value doubles as the word in the notification text.
    enum class BarType { energy, nerve, happy, life };

    QString id;
    BarType barType = BarType::energy;
    qint64 threshold = 0; // percent
    bool enabled = false;
    QString soundName; // text value of a NotificationSound; anything else plays nothing extra

    static QList<NotificationRule> defaults();
    bool operator==(const NotificationRule &) const = default;
};

inline constexpr std::array allBarTypes{
    NotificationRule::BarType::energy,
    NotificationRule::BarType::nerve,
    NotificationRule::BarType::happy,
    NotificationRule::BarType::life,
};

// "Energy", "Nerve", "Happy", "Life".
QString toString(NotificationRule::BarType barType);
// Exact, case-sensitive match.
std::optional<NotificationRule::BarType> barTypeFromString(const QString &text);

QJsonObject toJson(const NotificationRule &rule);
std::optional<NotificationRule> decodeNotificationRule(const QJsonObject &object);

QByteArray encodeNotificationRuleList(const QList<NotificationRule> &rules);
// The whole list or nothing: one bad element makes the document unreadable.
std::optional<QList<NotificationRule>> decodeNotificationRuleList(const QByteArray &json);

} // namespace quillmere
