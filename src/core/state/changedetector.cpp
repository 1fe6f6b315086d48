#include "core/state/changedetector.h"

#include "core/model/chainbonus.h"

namespace quillmere {

namespace {

struct BarWording {
    QString titleEnding;
    NotificationType type;
};

BarWording wordingFor(NotificationRule::BarType barType) {
    switch (barType) {
    case NotificationRule::BarType::energy:
        return {QStringLiteral("%! \u26A1\uFE0F"), NotificationType::energy};
    case NotificationRule::BarType::nerve:
        return {QStringLiteral("%! \U0001F4AA"), NotificationType::nerve};
    case NotificationRule::BarType::happy:
        return {QStringLiteral("%! \U0001F60A"), NotificationType::happy};
    case NotificationRule::BarType::life:
        return {QStringLiteral("%! \u2764\uFE0F"), NotificationType::life};
    }
    return {};
}

void checkCooldowns(const Cooldowns &previous, const Cooldowns &current,
                    QList<ChangeAction> &actions) {
    if (previous.drug > 0 && current.drug == 0)
        actions.append(PostNotification{QStringLiteral("Drug Ready! \U0001F48A"),
                                        QStringLiteral("Drug cooldown has ended"),
                                        NotificationType::drugReady});
    if (previous.medical > 0 && current.medical == 0)
        actions.append(PostNotification{QStringLiteral("Medical Ready! \U0001F3E5"),
                                        QStringLiteral("Medical cooldown has ended"),
                                        NotificationType::medicalReady});
    if (previous.booster > 0 && current.booster == 0)
        actions.append(PostNotification{QStringLiteral("Booster Ready! \U0001F680"),
                                        QStringLiteral("Booster cooldown has ended"),
                                        NotificationType::boosterReady});
}

void checkTravel(const std::optional<Travel> &previous, const Travel &current,
                 QList<ChangeAction> &actions) {
    if (!previous) {
        // First reply seen while already in the air.
        if (current.isTraveling())
            actions.append(ScheduleTravelAlerts{current});
        return;
    }
    const bool wasTraveling = previous->isTraveling();
    const bool isTraveling = current.isTraveling();
    if (wasTraveling && !isTraveling) {
        actions.append(
            PostNotification{QStringLiteral("Landed!"),
                             QLatin1String("You have arrived in ") +
                                 current.destination.value_or(QStringLiteral("destination")),
                             NotificationType::landed});
        actions.append(CancelTravelAlerts{});
    } else if (!wasTraveling && isTraveling) {
        actions.append(ScheduleTravelAlerts{current});
    }
}

void checkChain(const Chain &chain, const QDateTime &fetchTime, const QDateTime &now,
                QList<ChangeAction> &actions) {
    if (!chain.isActive())
        return;
    // Sent again on every reply while the chain is this close to breaking.
    const qint64 remaining = chain.timeoutRemaining(fetchTime, now);
    if (remaining >= 1 && remaining <= 59)
        actions.append(PostNotification{QStringLiteral("Chain Expiring! \u26A0\uFE0F"),
                                        QLatin1String("Chain timeout in ") +
                                            QString::number(remaining) + QLatin1String(" seconds!"),
                                        NotificationType::chainExpiring});
}

void checkStatus(const Status &previous, const Status &current, QList<ChangeAction> &actions) {
    if ((previous.isInHospital() || previous.isInJail()) && current.isOkay())
        actions.append(PostNotification{QStringLiteral("Released! \U0001F389"),
                                        QStringLiteral("You are now free"),
                                        NotificationType::released});
}

// The bonus of 100 or more that `chain` is within the warning distance of, if any.
std::optional<qint64> closeBonus(const Chain &chain) {
    if (!chain.isActive())
        return std::nullopt;
    const qint64 current = chain.current.value_or(0);
    const auto next = nextChainBonus(current);
    if (!next || *next < 100 || *next - current > chainBonusWarning)
        return std::nullopt;
    return next;
}

} // namespace

void checkChainBonus(const std::optional<Chain> &previous, const Chain &current,
                     QList<ChangeAction> &actions) {
    const auto bonus = closeBonus(current);
    if (!bonus || (previous && closeBonus(*previous) == bonus))
        return;
    const qint64 hits = current.current.value_or(0);
    const QLocale locale;
    actions.append(PostNotification{QStringLiteral("Chain Bonus Soon"),
                                    QStringLiteral("Chain at ") + locale.toString(hits) +
                                        QStringLiteral(": ") + locale.toString(*bonus - hits) +
                                        QStringLiteral(" to go to the ") + locale.toString(*bonus) +
                                        QStringLiteral(" bonus"),
                                    NotificationType::chainBonusSoon});
}

ChangeSnapshots snapshotsOf(const TornResponse &response) {
    return ChangeSnapshots{response.bars(), response.cooldowns, response.travel, response.status,
                           response.chain};
}

QList<ChangeAction> checkBarNotification(const Bar &prevBar, const Bar &currentBar,
                                         NotificationRule::BarType barType,
                                         const QList<NotificationRule> &rules) {
    QList<ChangeAction> actions;
    const double prevPct = prevBar.percentage();
    const double curPct = currentBar.percentage();
    const BarWording wording = wordingFor(barType);
    for (const NotificationRule &rule : rules) {
        if (!rule.enabled || rule.barType != barType)
            continue;
        const double threshold = double(rule.threshold);
        if (!(prevPct < threshold && threshold <= curPct))
            continue;
        const QString name = toString(barType);
        actions.append(PostNotification{
            name + QLatin1Char(' ') + QString::number(rule.threshold) + wording.titleEnding,
            name + QLatin1String(" is now at ") + QString::number(currentBar.current) +
                QLatin1Char('/') + QString::number(currentBar.maximum),
            wording.type});
        if (const auto sound = notificationSoundFromString(rule.soundName))
            actions.append(PlaySound{*sound});
    }
    return actions;
}

QList<ChangeAction> detectChanges(const ChangeSnapshots &previous, const TornResponse &newData,
                                  const QList<NotificationRule> &rules, const QDateTime &fetchTime,
                                  const QDateTime &now) {
    QList<ChangeAction> actions;

    if (const auto bars = newData.bars(); previous.bars && bars) {
        actions.append(checkBarNotification(previous.bars->energy, bars->energy,
                                            NotificationRule::BarType::energy, rules));
        actions.append(checkBarNotification(previous.bars->nerve, bars->nerve,
                                            NotificationRule::BarType::nerve, rules));
        actions.append(checkBarNotification(previous.bars->happy, bars->happy,
                                            NotificationRule::BarType::happy, rules));
        actions.append(checkBarNotification(previous.bars->life, bars->life,
                                            NotificationRule::BarType::life, rules));
    }

    if (previous.cooldowns && newData.cooldowns)
        checkCooldowns(*previous.cooldowns, *newData.cooldowns, actions);

    if (newData.travel)
        checkTravel(previous.travel, *newData.travel, actions);

    if (newData.chain) {
        checkChain(*newData.chain, fetchTime, now, actions);
        checkChainBonus(previous.chain, *newData.chain, actions);
    }

    if (previous.status && newData.status)
        checkStatus(*previous.status, *newData.status, actions);

    return actions;
}

} // namespace quillmere
