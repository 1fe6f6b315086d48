#include "core/state/snoozepolicy.h"

#include "core/services/notifier.h"

#include <optional>

namespace quillmere {

namespace {

bool barSpent(const std::optional<Bar> &before, const Bar &now, NotificationRule::BarType barType,
              const QList<NotificationRule> &rules) {
    if (before && now.current < before->current)
        return true;
    for (const NotificationRule &rule : rules) {
        if (rule.enabled && rule.barType == barType && double(rule.threshold) <= now.percentage())
            return false;
    }
    return true;
}

} // namespace

QStringList lapsedSnoozes(const ChangeSnapshots &previous, const TornResponse &newData,
                          const QList<NotificationRule> &rules) {
    QStringList lapsed;
    const auto bar = [&](const std::optional<Bar> &now, const Bar Bars::*member,
                         NotificationRule::BarType barType, NotificationType type) {
        if (!now)
            return;
        const std::optional<Bar> before =
            previous.bars ? std::optional<Bar>((*previous.bars).*member) : std::nullopt;
        if (barSpent(before, *now, barType, rules))
            lapsed.append(snoozeIdentifier(type));
    };
    bar(newData.energy, &Bars::energy, NotificationRule::BarType::energy, NotificationType::energy);
    bar(newData.nerve, &Bars::nerve, NotificationRule::BarType::nerve, NotificationType::nerve);
    bar(newData.happy, &Bars::happy, NotificationRule::BarType::happy, NotificationType::happy);
    bar(newData.life, &Bars::life, NotificationRule::BarType::life, NotificationType::life);

    if (const auto &cooldowns = newData.cooldowns) {
        if (cooldowns->drug > 0)
            lapsed.append(snoozeIdentifier(NotificationType::drugReady));
        if (cooldowns->medical > 0)
            lapsed.append(snoozeIdentifier(NotificationType::medicalReady));
        if (cooldowns->booster > 0)
            lapsed.append(snoozeIdentifier(NotificationType::boosterReady));
    }
    return lapsed;
}

} // namespace quillmere
