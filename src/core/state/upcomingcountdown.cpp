#include "core/state/upcomingcountdown.h"

#include <QJsonObject>

#include <algorithm>

namespace quillmere {

namespace {

// Order of equal moments; also the order the kinds are listed in.
enum class Kind {
    landing,
    hospitalRelease,
    jailRelease,
    drugCooldown,
    medicalCooldown,
    boosterCooldown,
    energyFull,
    nerveFull,
    happyFull,
    lifeFull,
    chainTimeout,
    bankMaturity,
    dailyReset,
};

struct Entry {
    Kind kind;
    UpcomingCountdown countdown;
};

// Whole seconds from the reply; anything the game cannot mean (none, negative, or beyond ten
// years) is left out rather than put on the list at an absurd time.
std::optional<QDateTime> afterFetch(const QDateTime &fetchTime, std::optional<qint64> seconds) {
    constexpr qint64 tenYears = 10LL * 366 * 24 * 3600;
    if (!fetchTime.isValid() || !seconds || *seconds <= 0 || *seconds > tenYears)
        return std::nullopt;
    return fetchTime.addSecs(*seconds);
}

} // namespace

QDateTime nextDailyReset(const QDateTime &now) {
    const QDate today = now.toUTC().date();
    return QDateTime(today.addDays(1), QTime(0, 0), Qt::UTC);
}

QList<UpcomingCountdown> upcomingCountdowns(const std::optional<TornResponse> &data,
                                            const std::optional<MoneyData> &money,
                                            const QDateTime &fetchTime, const QDateTime &now) {
    QList<Entry> entries;
    const auto add = [&entries](Kind kind, const char *name, const QString &title,
                                const char *symbol, const std::optional<QDateTime> &at) {
        if (at && at->isValid())
            entries.append(
                {kind, {QString::fromLatin1(name), title, QString::fromLatin1(symbol), *at}});
    };

    if (data) {
        if (data->travel && data->travel->isTraveling()) {
            const QString where = data->travel->destination.value_or(QString());
            add(Kind::landing, "landing",
                where.isEmpty() ? QStringLiteral("Landing") : QStringLiteral("Landing in ") + where,
                "airplane", data->travel->arrivalDate());
        }
        if (data->status && data->status->until && *data->status->until > 0) {
            const QDateTime until = QDateTime::fromSecsSinceEpoch(*data->status->until, Qt::UTC);
            if (data->status->isInHospital())
                add(Kind::hospitalRelease, "hospitalRelease", QStringLiteral("Out of Hospital"),
                    "cross.circle.fill", until);
            else if (data->status->isInJail())
                add(Kind::jailRelease, "jailRelease", QStringLiteral("Out of Jail"), "lock.fill",
                    until);
        }
        if (data->cooldowns) {
            add(Kind::drugCooldown, "drugCooldown", QStringLiteral("Drug Cooldown Ends"),
                "pills.fill", afterFetch(fetchTime, data->cooldowns->drug));
            add(Kind::medicalCooldown, "medicalCooldown", QStringLiteral("Medical Cooldown Ends"),
                "cross.case.fill", afterFetch(fetchTime, data->cooldowns->medical));
            add(Kind::boosterCooldown, "boosterCooldown", QStringLiteral("Booster Cooldown Ends"),
                "syringe.fill", afterFetch(fetchTime, data->cooldowns->booster));
        }
        const auto bar = [&](Kind kind, const char *name, const char *title, const char *symbol,
                             const std::optional<Bar> &value) {
            if (value && value->current < value->maximum)
                add(kind, name, QString::fromLatin1(title), symbol,
                    afterFetch(fetchTime, value->fulltime));
        };
        bar(Kind::energyFull, "energyFull", "Energy Full", "bolt.fill", data->energy);
        bar(Kind::nerveFull, "nerveFull", "Nerve Full", "flame.fill", data->nerve);
        bar(Kind::happyFull, "happyFull", "Happy Full", "face.smiling.fill", data->happy);
        bar(Kind::lifeFull, "lifeFull", "Life Full", "heart.fill", data->life);
        if (data->chain && data->chain->isActive() && data->chain->timeout && fetchTime.isValid()) {
            // Seconds left, or a Unix time for large values: both read from the reply's moment.
            const qint64 left = chainTimeoutRemaining(*data->chain->timeout, fetchTime, fetchTime);
            add(Kind::chainTimeout, "chainTimeout", QStringLiteral("Chain Times Out"), "link",
                afterFetch(fetchTime, left));
        }
    }
    if (money && money->cityBank)
        add(Kind::bankMaturity, "bankMaturity", QStringLiteral("Bank Investment Matures"),
            "building.columns.fill", afterFetch(fetchTime, money->cityBank->timeLeft));
    add(Kind::dailyReset, "dailyReset", QStringLiteral("Daily Reset"), "clock",
        nextDailyReset(now));

    entries.removeIf([&now](const Entry &entry) { return entry.countdown.at <= now; });
    std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        if (a.countdown.at != b.countdown.at)
            return a.countdown.at < b.countdown.at;
        return a.kind < b.kind;
    });
    QList<UpcomingCountdown> out;
    out.reserve(entries.size());
    for (const Entry &entry : std::as_const(entries))
        out.append(entry.countdown);
    return out;
}

QString countdownText(qint64 seconds) {
    seconds = std::max<qint64>(0, seconds);
    if (seconds < 86400) {
        const qint64 h = seconds / 3600;
        const qint64 m = seconds % 3600 / 60;
        const qint64 s = seconds % 60;
        if (h == 0)
            return QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, QLatin1Char('0'));
        return QStringLiteral("%1:%2:%3")
            .arg(h)
            .arg(m, 2, 10, QLatin1Char('0'))
            .arg(s, 2, 10, QLatin1Char('0'));
    }
    return QStringLiteral("%1d %2h").arg(seconds / 86400).arg(seconds % 86400 / 3600);
}

QJsonArray upcomingJson(const QList<UpcomingCountdown> &countdowns, const QDateTime &now) {
    QJsonArray list;
    for (const UpcomingCountdown &countdown : countdowns) {
        list.append(QJsonObject{
            {QStringLiteral("kind"), countdown.kind},
            {QStringLiteral("title"), countdown.title},
            {QStringLiteral("at"), countdown.at.toUTC().toString(Qt::ISODate)},
            {QStringLiteral("secondsLeft"), std::max<qint64>(0, now.secsTo(countdown.at))},
        });
    }
    return list;
}

} // namespace quillmere
