#pragma once

#include "core/model/notificationrule.h"
#include "core/model/notificationsound.h"
#include "core/model/notificationtype.h"
#include "core/model/tornresponse.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace quillmere {

// What the previous applied reply looked like, block by block.
struct ChangeSnapshots {
    std::optional<Bars> bars;
    std::optional<Cooldowns> cooldowns;
    std::optional<Travel> travel;
    std::optional<Status> status;
    std::optional<Chain> chain;
    bool operator==(const ChangeSnapshots &) const = default;
};

ChangeSnapshots snapshotsOf(const TornResponse &response);

struct PostNotification {
    QString title;
    QString body;
    NotificationType type = NotificationType::energy;
    bool operator==(const PostNotification &) const = default;
};

// A rule's extra sound, on top of the notification's own.
struct PlaySound {
    NotificationSound sound = NotificationSound::None;
    bool operator==(const PlaySound &) const = default;
};

struct CancelTravelAlerts {
    bool operator==(const CancelTravelAlerts &) const = default;
};

struct ScheduleTravelAlerts {
    Travel travel;
    bool operator==(const ScheduleTravelAlerts &) const = default;
};

using ChangeAction =
    std::variant<PostNotification, PlaySound, CancelTravelAlerts, ScheduleTravelAlerts>;

// Compares a new reply with the snapshots of the previous one and lists what to do, in the order
// to do it. `fetchTime` is when the new reply arrived; the chain's timeout counts from it.
QList<ChangeAction> detectChanges(const ChangeSnapshots &previous, const TornResponse &newData,
                                  const QList<NotificationRule> &rules, const QDateTime &fetchTime,
                                  const QDateTime &now);

// Once when the chain comes within chainBonusWarning hits of a bonus of 100 or more: not again
// for the same bonus while it stays that close, and again for the next one.
inline constexpr qint64 chainBonusWarning = 5;
void checkChainBonus(const std::optional<Chain> &previous, const Chain &current,
                     QList<ChangeAction> &actions);

// The rules for one bar that the step from `prevBar` to `currentBar` crossed upwards.
QList<ChangeAction> checkBarNotification(const Bar &prevBar, const Bar &currentBar,
                                         NotificationRule::BarType barType,
                                         const QList<NotificationRule> &rules);

} // namespace quillmere
