#include "core/state/statusreport.h"

#include "core/state/appstate.h"
#include "core/state/menubarlabel.h"
#include "core/state/upcomingcountdown.h"

#include <QJsonArray>
#include <QStringList>

#include <QtNumeric>

#include <algorithm>
#include <cmath>
#include <limits>

namespace quillmere {

namespace {

qint64 elapsedSeconds(const QDateTime &fetchTime, const QDateTime &now) {
    if (!fetchTime.isValid())
        return 0;
    return std::max<qint64>(0, fetchTime.secsTo(now));
}

qint64 leftOf(qint64 secondsAtFetch, qint64 elapsed) {
    qint64 left = 0;
    if (qSubOverflow(secondsAtFetch, elapsed, &left))
        return elapsed < 0 ? std::numeric_limits<qint64>::max() : 0;
    return std::max<qint64>(0, left);
}

QJsonValue isoOrNull(const QDateTime &when) {
    return when.isValid() ? QJsonValue(when.toUTC().toString(Qt::ISODate)) : QJsonValue();
}

QJsonValue barJson(const std::optional<Bar> &bar, qint64 elapsed) {
    if (!bar)
        return QJsonValue();
    const qint64 full =
        bar->current >= bar->maximum ? 0 : leftOf(bar->fulltime.value_or(0), elapsed);
    return QJsonObject{{QStringLiteral("current"), bar->current},
                       {QStringLiteral("maximum"), bar->maximum},
                       {QStringLiteral("fullInSeconds"), full}};
}

QString stateClass(const QJsonObject &status) {
    const QJsonObject travel = status.value(QStringLiteral("travel")).toObject();
    const QString destination = travel.value(QStringLiteral("destination")).toString();
    if (travel.value(QStringLiteral("secondsLeft")).toInteger() > 0)
        return QStringLiteral("flying");
    const QString state =
        status.value(QStringLiteral("status")).toObject().value(QStringLiteral("state")).toString();
    if (state.compare(QLatin1String("Hospital"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("hospital");
    if (state.compare(QLatin1String("Jail"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("jail");
    if (!destination.isEmpty() && destination != QLatin1String("Torn"))
        return QStringLiteral("abroad");
    return QStringLiteral("okay");
}

QString barLine(const QJsonObject &status, const QString &key, const QString &label) {
    const QJsonObject bar = status.value(QStringLiteral("bars")).toObject().value(key).toObject();
    if (bar.isEmpty())
        return {};
    QString line = label + QStringLiteral(": ") +
                   QString::number(bar.value(QStringLiteral("current")).toInteger()) +
                   QLatin1Char('/') +
                   QString::number(bar.value(QStringLiteral("maximum")).toInteger());
    if (const qint64 full = bar.value(QStringLiteral("fullInSeconds")).toInteger(); full > 0)
        line += QStringLiteral(" (full in ") + formatShortTime(full) + QLatin1Char(')');
    return line;
}

} // namespace

QJsonObject statusJson(const StatusInputs &inputs, const QDateTime &now) {
    const qint64 elapsed = elapsedSeconds(inputs.fetchTime, now);
    QJsonObject out;
    const std::optional<TornResponse> &data = inputs.data;
    out.insert(QStringLiteral("name"), data && data->name ? QJsonValue(*data->name) : QJsonValue());
    out.insert(QStringLiteral("playerId"),
               data && data->playerId ? QJsonValue(*data->playerId) : QJsonValue());

    QJsonObject bars;
    bars.insert(QStringLiteral("energy"), barJson(data ? data->energy : std::nullopt, elapsed));
    bars.insert(QStringLiteral("nerve"), barJson(data ? data->nerve : std::nullopt, elapsed));
    bars.insert(QStringLiteral("happy"), barJson(data ? data->happy : std::nullopt, elapsed));
    bars.insert(QStringLiteral("life"), barJson(data ? data->life : std::nullopt, elapsed));
    out.insert(QStringLiteral("bars"), bars);

    if (data && data->cooldowns) {
        out.insert(
            QStringLiteral("cooldowns"),
            QJsonObject{{QStringLiteral("drug"), leftOf(data->cooldowns->drug, elapsed)},
                        {QStringLiteral("medical"), leftOf(data->cooldowns->medical, elapsed)},
                        {QStringLiteral("booster"), leftOf(data->cooldowns->booster, elapsed)}});
    } else {
        out.insert(QStringLiteral("cooldowns"), QJsonValue());
    }

    if (data && data->travel) {
        const Travel &travel = *data->travel;
        const qint64 left =
            travel.isTraveling() ? travel.remainingSeconds(inputs.fetchTime, now) : 0;
        const auto arrival = travel.arrivalDate();
        out.insert(
            QStringLiteral("travel"),
            QJsonObject{{QStringLiteral("destination"),
                         travel.destination ? QJsonValue(*travel.destination) : QJsonValue()},
                        {QStringLiteral("secondsLeft"), left},
                        {QStringLiteral("arrivesAt"),
                         left > 0 && arrival ? isoOrNull(*arrival) : QJsonValue()}});
    } else {
        out.insert(QStringLiteral("travel"), QJsonValue());
    }

    if (data && data->status) {
        out.insert(
            QStringLiteral("status"),
            QJsonObject{{QStringLiteral("state"),
                         data->status->state ? QJsonValue(*data->status->state) : QJsonValue()},
                        {QStringLiteral("secondsLeft"), data->status->timeRemaining(now)}});
    } else {
        out.insert(QStringLiteral("status"), QJsonValue());
    }

    if (data && data->chain) {
        out.insert(QStringLiteral("chain"),
                   QJsonObject{{QStringLiteral("current"), data->chain->current.value_or(0)},
                               {QStringLiteral("maximum"), data->chain->maximum.value_or(0)},
                               {QStringLiteral("secondsLeft"),
                                data->chain->timeoutRemaining(inputs.fetchTime, now)}});
    } else {
        out.insert(QStringLiteral("chain"), QJsonValue());
    }

    out.insert(QStringLiteral("unreadMessages"),
               data ? QJsonValue(data->unreadMessagesCount()) : QJsonValue());
    out.insert(QStringLiteral("lastUpdated"), isoOrNull(inputs.lastUpdated));
    out.insert(QStringLiteral("error"), inputs.error ? QJsonValue(*inputs.error) : QJsonValue());
    if (inputs.apiRequestsLastMinute)
        out.insert(QStringLiteral("apiRequestsLastMinute"), *inputs.apiRequestsLastMinute);
    out.insert(QStringLiteral("upcoming"),
               upcomingJson(upcomingCountdowns(data, inputs.money, inputs.fetchTime, now), now));
    return out;
}

StatusInputs statusInputsOf(const AppState &state) {
    return StatusInputs{state.data(),     state.lastFetchTime(),         state.lastUpdated(),
                        state.errorMsg(), state.apiRequestsLastMinute(), state.moneyData()};
}

QJsonObject waybarJson(const QJsonObject &status) {
    const QString kind = stateClass(status);
    const QJsonObject travel = status.value(QStringLiteral("travel")).toObject();
    const QJsonObject energy =
        status.value(QStringLiteral("bars")).toObject().value(QStringLiteral("energy")).toObject();
    const qint64 current = energy.value(QStringLiteral("current")).toInteger();
    const qint64 maximum = energy.value(QStringLiteral("maximum")).toInteger();

    QString text;
    if (kind == QLatin1String("flying")) {
        text = QStringLiteral("\u2708\uFE0F") +
               flagForDestination(travel.value(QStringLiteral("destination")).toString()) +
               formatShortTime(travel.value(QStringLiteral("secondsLeft")).toInteger());
    } else if (!energy.isEmpty()) {
        text = QStringLiteral("\u26A1 %1/%2").arg(current).arg(maximum);
    } else {
        text = QStringLiteral("\u26A1 \u2013");
    }

    const bool failed = status.value(QStringLiteral("error")).isString();
    QJsonValue classes = kind;
    if (failed)
        classes = QJsonArray{kind, QStringLiteral("error")};
    const int percentage =
        maximum > 0
            ? int(std::clamp<double>(std::round(100.0 * double(current) / double(maximum)), 0, 100))
            : 0;
    return QJsonObject{{QStringLiteral("text"), text},
                       {QStringLiteral("tooltip"), statusSummary(status)},
                       {QStringLiteral("class"), classes},
                       {QStringLiteral("percentage"), percentage}};
}

QString statusSummary(const QJsonObject &status) {
    QStringList lines;
    const QString name = status.value(QStringLiteral("name")).toString();
    if (!name.isEmpty()) {
        lines.append(name + QStringLiteral(" [") +
                     QString::number(status.value(QStringLiteral("playerId")).toInteger()) +
                     QLatin1Char(']'));
    }
    if (const QString error = status.value(QStringLiteral("error")).toString(); !error.isEmpty())
        lines.append(QStringLiteral("Error: ") + error);

    const QJsonObject travel = status.value(QStringLiteral("travel")).toObject();
    const QString kind = stateClass(status);
    const QString destination = travel.value(QStringLiteral("destination")).toString();
    if (kind == QLatin1String("flying")) {
        lines.append(flyingToText(destination) + QStringLiteral(", lands in ") +
                     formatShortTime(travel.value(QStringLiteral("secondsLeft")).toInteger()));
    } else if (kind == QLatin1String("abroad")) {
        lines.append(QStringLiteral("In ") + destination);
    }
    const QJsonObject state = status.value(QStringLiteral("status")).toObject();
    if (kind == QLatin1String("hospital") || kind == QLatin1String("jail")) {
        lines.append(state.value(QStringLiteral("state")).toString() + QStringLiteral(" for ") +
                     formatShortTime(state.value(QStringLiteral("secondsLeft")).toInteger()));
    }
    for (const auto &[key, label] : {std::pair{QStringLiteral("energy"), QStringLiteral("Energy")},
                                     std::pair{QStringLiteral("nerve"), QStringLiteral("Nerve")},
                                     std::pair{QStringLiteral("happy"), QStringLiteral("Happy")},
                                     std::pair{QStringLiteral("life"), QStringLiteral("Life")}}) {
        if (const QString line = barLine(status, key, label); !line.isEmpty())
            lines.append(line);
    }
    const QJsonObject cooldowns = status.value(QStringLiteral("cooldowns")).toObject();
    QStringList running;
    for (const auto &[key, label] :
         {std::pair{QStringLiteral("drug"), QStringLiteral("Drug")},
          std::pair{QStringLiteral("medical"), QStringLiteral("Medical")},
          std::pair{QStringLiteral("booster"), QStringLiteral("Booster")}}) {
        const qint64 left = cooldowns.value(key).toInteger();
        running.append(label + QLatin1Char(' ') +
                       (left > 0 ? formatShortTime(left) : QStringLiteral("ready")));
    }
    if (!cooldowns.isEmpty())
        lines.append(QStringLiteral("Cooldowns: ") + running.join(QStringLiteral(", ")));
    const QJsonObject chain = status.value(QStringLiteral("chain")).toObject();
    if (const qint64 hits = chain.value(QStringLiteral("current")).toInteger(); hits > 0) {
        lines.append(
            QStringLiteral("Chain: %1/%2, %3 left")
                .arg(hits)
                .arg(chain.value(QStringLiteral("maximum")).toInteger())
                .arg(formatShortTime(chain.value(QStringLiteral("secondsLeft")).toInteger())));
    }
    if (const qint64 unread = status.value(QStringLiteral("unreadMessages")).toInteger();
        unread > 0)
        lines.append(QString::number(unread) + QStringLiteral(" unread messages"));
    if (lines.isEmpty())
        lines.append(QStringLiteral("No data yet"));
    return lines.join(QLatin1Char('\n'));
}

std::optional<qint64> secondsToNextCountdownEnd(const QJsonObject &status) {
    std::optional<qint64> soonest;
    const auto consider = [&soonest](const QJsonValue &value) {
        const qint64 seconds = value.toInteger();
        if (seconds > 0 && (!soonest || seconds < *soonest))
            soonest = seconds;
    };
    consider(
        status.value(QStringLiteral("travel")).toObject().value(QStringLiteral("secondsLeft")));
    consider(
        status.value(QStringLiteral("status")).toObject().value(QStringLiteral("secondsLeft")));
    consider(status.value(QStringLiteral("chain")).toObject().value(QStringLiteral("secondsLeft")));
    const QJsonObject cooldowns = status.value(QStringLiteral("cooldowns")).toObject();
    for (auto it = cooldowns.begin(); it != cooldowns.end(); ++it)
        consider(it.value());
    const QJsonObject bars = status.value(QStringLiteral("bars")).toObject();
    for (auto it = bars.begin(); it != bars.end(); ++it)
        consider(it.value().toObject().value(QStringLiteral("fullInSeconds")));
    return soonest;
}

namespace {

// The end itself, plus a moment so the report already reads zero.
constexpr qint64 announcementMarginMs = 50;

int timerWaitMs(qint64 ms) {
    constexpr qint64 longest = std::numeric_limits<int>::max();
    if (ms > longest - announcementMarginMs)
        return int(longest);
    return int(std::max<qint64>(0, ms) + announcementMarginMs);
}

} // namespace

std::optional<int> announcementDelayMs(const QJsonObject &status) {
    const std::optional<qint64> next = secondsToNextCountdownEnd(status);
    if (!next)
        return std::nullopt;
    if (*next > std::numeric_limits<int>::max() / 1000)
        return std::numeric_limits<int>::max();
    return timerWaitMs(*next * 1000);
}

int announcementDelayMs(const StatusInputs &inputs, const QDateTime &now) {
    // Whole seconds in the report's members end late rather than early, never before the
    // moment itself; the list ahead has the exact moments.
    const QList<UpcomingCountdown> ahead =
        upcomingCountdowns(inputs.data, inputs.money, inputs.fetchTime, now);
    qint64 soonest = now.msecsTo(nextDailyReset(now));
    if (!ahead.isEmpty())
        soonest = std::min(soonest, now.msecsTo(ahead.constFirst().at));
    // Beyond the next reset they cannot come first.
    if (const auto members = secondsToNextCountdownEnd(statusJson(inputs, now)))
        soonest = std::min(soonest, std::min<qint64>(*members, 86'400) * 1000);
    return timerWaitMs(soonest);
}

} // namespace quillmere
