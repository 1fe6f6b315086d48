#pragma once

#include "core/model/accountdetails.h"
#include "core/model/tornresponse.h"

#include <QDateTime>
#include <QJsonArray>
#include <QList>
#include <QString>

#include <optional>

namespace quillmere {

// One moment the app knows is coming: a landing, a cooldown's end, a bar full, a release, the
// chain's timeout, the bank term's end or the game's daily reset.
struct UpcomingCountdown {
    // Stable text for scripts: "landing", "drugCooldown", "energyFull", "hospitalRelease",
    // "chainTimeout", "bankMaturity", "dailyReset", ...
    QString kind;
    QString title;
    // Symbol name drawn beside it.
    QString symbol;
    QDateTime at;
    bool operator==(const UpcomingCountdown &) const = default;
};

// What is still ahead of `now`, soonest first (equal moments in a fixed order of kinds).
// Times the game gives in seconds left (cooldowns, bars, the chain, the bank) count from
// `fetchTime`, when the reply was received; the daily reset at 00:00 UTC is always there.
QList<UpcomingCountdown> upcomingCountdowns(const std::optional<TornResponse> &data,
                                            const std::optional<MoneyData> &money,
                                            const QDateTime &fetchTime, const QDateTime &now);

// The first 00:00 UTC after `now`.
QDateTime nextDailyReset(const QDateTime &now);

// Time left on a countdown: "4:05" under an hour, "3:04:05" under a day, then "12d 4h".
QString countdownText(qint64 seconds);

// `{kind, title, at, secondsLeft}` for each, `at` in ISO 8601 (UTC).
QJsonArray upcomingJson(const QList<UpcomingCountdown> &countdowns, const QDateTime &now);

} // namespace quillmere
