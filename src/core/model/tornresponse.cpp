#include "core/model/tornresponse.h"

#include "core/model/jsonread.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtNumeric>

#include <algorithm>
#include <limits>
#include <numeric>

namespace quillmere {

using namespace Qt::Literals::StringLiterals;
using namespace jsonread;

namespace {

// The game's numbers are trusted to be sane, but a hostile reply must not cause overflow.
qint64 saturatingSub(qint64 a, qint64 b) {
    qint64 r = 0;
    if (qSubOverflow(a, b, &r))
        return b < 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return r;
}

qint64 unixSeconds(const QDateTime &instant) {
    return instant.toSecsSinceEpoch();
}

// Whole seconds from `from` to `to`, the fraction dropped.
qint64 elapsedSeconds(const QDateTime &from, const QDateTime &to) {
    return from.msecsTo(to) / 1000;
}

qint64 atLeastOne(qint64 seconds) {
    return seconds >= 1 ? seconds : 0;
}

} // namespace

double Bar::percentage() const {
    if (maximum <= 0)
        return 0.0;
    return static_cast<double>(current) / static_cast<double>(maximum) * 100.0;
}

bool Travel::isTraveling() const {
    return timeLeft && *timeLeft > 0;
}

bool Travel::isAbroad() const {
    return destination && timeLeft && *destination != "Torn"_L1 && *timeLeft == 0;
}

std::optional<QDateTime> Travel::arrivalDate() const {
    if (!isTraveling() || !timestamp)
        return std::nullopt;
    return QDateTime::fromSecsSinceEpoch(*timestamp, Qt::UTC);
}

qint64 Travel::remainingSeconds(const QDateTime &fetchTime, const QDateTime &now) const {
    // The landing instant is exact; time_left only counts from when the reply arrived.
    if (timestamp && *timestamp >= 1)
        return atLeastOne(saturatingSub(*timestamp, unixSeconds(now)));
    if (timeLeft && *timeLeft >= 1)
        return atLeastOne(saturatingSub(*timeLeft, elapsedSeconds(fetchTime, now)));
    return 0;
}

bool Status::isInHospital() const {
    return state && *state == "Hospital"_L1;
}

bool Status::isInJail() const {
    return state && *state == "Jail"_L1;
}

bool Status::isOkay() const {
    return !state || *state == "Okay"_L1;
}

qint64 Status::timeRemaining(const QDateTime &now) const {
    if (!until)
        return 0;
    return atLeastOne(saturatingSub(*until, unixSeconds(now)));
}

namespace {
// The game sends seconds left, counted from the reply; anything this large can only be an
// absolute Unix time.
constexpr qint64 relativeLimit = 1'000'000'000;
} // namespace

std::optional<qint64> chainTimeout(std::optional<qint64> timeout) {
    if (timeout && *timeout > relativeLimit)
        return jsonread::unixInstant(timeout);
    return jsonread::duration(timeout);
}

qint64 chainTimeoutRemaining(qint64 timeout, const QDateTime &fetchTime, const QDateTime &now) {
    if (timeout <= relativeLimit)
        return atLeastOne(saturatingSub(timeout, elapsedSeconds(fetchTime, now)));
    return atLeastOne(saturatingSub(timeout, unixSeconds(now)));
}

bool Chain::isActive() const {
    return current && timeout && *current > 0 && *timeout > 0;
}

bool Chain::isOnCooldown() const {
    return cooldown && *cooldown > 0;
}

qint64 Chain::timeoutRemaining(const QDateTime &fetchTime, const QDateTime &now) const {
    if (!timeout)
        return 0;
    return chainTimeoutRemaining(*timeout, fetchTime, now);
}

QString TornEvent::cleanEvent() const {
    // Drops every "<...>" with something inside; a lone "<" or an empty "<>" stays as written.
    // A plain scan: a regular expression would map and compile a whole engine for this.
    QString text;
    text.reserve(event.size());
    qsizetype from = 0;
    while (from < event.size()) {
        const qsizetype open = event.indexOf(QLatin1Char('<'), from);
        const qsizetype close = open < 0 ? -1 : event.indexOf(QLatin1Char('>'), open + 1);
        if (close < 0) {
            text.append(QStringView(event).mid(from));
            break;
        }
        if (close == open + 1) {
            text.append(QStringView(event).mid(from, close + 1 - from));
        } else {
            text.append(QStringView(event).mid(from, open - from));
        }
        from = close + 1;
    }
    return text;
}

std::optional<Bars> TornResponse::bars() const {
    if (!energy || !nerve || !life || !happy)
        return std::nullopt;
    return Bars{*energy, *nerve, *life, *happy};
}

namespace {

bool isUnread(const std::pair<QString, TornMessage> &entry) {
    return entry.second.read && *entry.second.read == 0;
}

} // namespace

qint64 TornResponse::unreadMessagesCount() const {
    if (!messages)
        return 0;
    return std::count_if(messages->cbegin(), messages->cend(), isUnread);
}

void TornResponse::keepUnreadMessages() {
    if (messages)
        messages->removeIf([](const auto &entry) { return !isUnread(entry); });
}

QList<TornEvent> TornResponse::recentEvents() const {
    QList<TornEvent> list;
    if (!events)
        return list;
    list.reserve(events->size());
    for (const auto &entry : *events)
        list.append(entry.second);
    std::stable_sort(list.begin(), list.end(), [](const TornEvent &a, const TornEvent &b) {
        return a.timestamp > b.timestamp;
    });
    return list;
}

void TornResponse::keepNewestEvents(qsizetype count) {
    if (!events || events->size() <= count)
        return;
    QList<qsizetype> order(events->size());
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(order.begin(), order.end(), [this](qsizetype a, qsizetype b) {
        return events->at(a).second.timestamp > events->at(b).second.timestamp;
    });
    order.resize(std::max<qsizetype>(count, 0));
    std::sort(order.begin(), order.end());
    QList<std::pair<QString, TornEvent>> kept;
    kept.reserve(order.size());
    for (qsizetype index : order)
        kept.append(events->at(index));
    *events = std::move(kept);
}

namespace {

bool decodeBar(const QJsonObject &o, Bar &bar, QString *error) {
    return readRequired(o, "current"_L1, bar.current, error) &&
           readRequired(o, "maximum"_L1, bar.maximum, error) &&
           readOptional(o, "increment"_L1, bar.increment, error) &&
           readOptionalDuration(o, "interval"_L1, bar.interval, error) &&
           readOptionalDuration(o, "ticktime"_L1, bar.ticktime, error) &&
           readOptionalDuration(o, "fulltime"_L1, bar.fulltime, error);
}

bool decodeCooldowns(const QJsonObject &o, Cooldowns &cooldowns, QString *error) {
    return readRequired(o, "drug"_L1, cooldowns.drug, error) &&
           readRequired(o, "medical"_L1, cooldowns.medical, error) &&
           readRequired(o, "booster"_L1, cooldowns.booster, error);
}

// A cooldown out of bounds cannot be shown as a countdown; without it the block reads as absent.
bool cooldownsWithinBounds(const Cooldowns &cooldowns) {
    return duration(cooldowns.drug) && duration(cooldowns.medical) && duration(cooldowns.booster);
}

bool decodeTravel(const QJsonObject &o, Travel &travel, QString *error) {
    return readOptional(o, "destination"_L1, travel.destination, error) &&
           readOptionalUnixTime(o, "timestamp"_L1, travel.timestamp, error) &&
           readOptionalUnixTime(o, "departed"_L1, travel.departed, error) &&
           readOptionalDuration(o, "time_left"_L1, travel.timeLeft, error);
}

bool decodeStatus(const QJsonObject &o, Status &status, QString *error) {
    return readOptional(o, "description"_L1, status.description, error) &&
           readOptional(o, "details"_L1, status.details, error) &&
           readOptional(o, "state"_L1, status.state, error) &&
           readOptionalUnixTime(o, "until"_L1, status.until, error);
}

bool decodeChain(const QJsonObject &o, Chain &chain, QString *error) {
    if (!(readOptional(o, "current"_L1, chain.current, error) &&
          readOptional(o, "maximum"_L1, chain.maximum, error) &&
          readOptional(o, "timeout"_L1, chain.timeout, error) &&
          readOptionalDuration(o, "cooldown"_L1, chain.cooldown, error)))
        return false;
    chain.timeout = chainTimeout(chain.timeout);
    return true;
}

bool decodeEvent(const QJsonObject &o, TornEvent &event, QString *error) {
    return readRequired(o, "timestamp"_L1, event.timestamp, error) &&
           readRequired(o, "event"_L1, event.event, error) &&
           readOptional(o, "seen"_L1, event.seen, error);
}

bool decodeMessage(const QJsonObject &o, TornMessage &message, QString *error) {
    return readOptional(o, "name"_L1, message.name, error) &&
           readOptional(o, "type"_L1, message.type, error) &&
           readOptional(o, "title"_L1, message.title, error) &&
           readOptional(o, "timestamp"_L1, message.timestamp, error) &&
           readOptional(o, "read"_L1, message.read, error);
}

bool decodeError(const QJsonObject &o, TornError &tornError, QString *error) {
    return readRequired(o, "code"_L1, tornError.code, error) &&
           readRequired(o, "error"_L1, tornError.error, error);
}

template <typename T, typename Decode>
bool readRecord(const QJsonObject &parent, QLatin1String key, std::optional<T> &out, QString *error,
                Decode decode) {
    const QJsonValue value = parent.value(key);
    out.reset();
    if (isAbsent(value))
        return true;
    if (!value.isObject())
        return fail(error, key, "expected an object");
    T record;
    if (!decode(value.toObject(), record, error)) {
        prefixError(error, key);
        return false;
    }
    out = std::move(record);
    return true;
}

template <typename T, typename Decode>
bool readMap(const QJsonObject &parent, QLatin1String key,
             std::optional<QList<std::pair<QString, T>>> &out, QString *error, Decode decode) {
    const QJsonValue value = parent.value(key);
    out.reset();
    if (isAbsent(value))
        return true;
    // The game sends an empty map as [].
    if (value.isArray()) {
        if (!value.toArray().isEmpty())
            return fail(error, key, "expected an object");
        out.emplace();
        return true;
    }
    if (!value.isObject())
        return fail(error, key, "expected an object");

    const QJsonObject map = value.toObject();
    QList<std::pair<QString, T>> entries;
    entries.reserve(map.size());
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        const QJsonValue entry = it.value();
        if (!entry.isObject()) {
            fail(error, it.key(), "expected an object");
            prefixError(error, key);
            return false;
        }
        T record;
        if (!decode(entry.toObject(), record, error)) {
            prefixError(error, it.key());
            prefixError(error, key);
            return false;
        }
        entries.append({it.key(), std::move(record)});
    }
    out = std::move(entries);
    return true;
}

} // namespace

std::optional<TornResponse> decodeTornResponse(const QJsonObject &o, QString *error) {
    TornResponse r;
    const bool ok = readOptional(o, "name"_L1, r.name, error) &&
                    readOptional(o, "player_id"_L1, r.playerId, error) &&
                    readRecord(o, "energy"_L1, r.energy, error, decodeBar) &&
                    readRecord(o, "nerve"_L1, r.nerve, error, decodeBar) &&
                    readRecord(o, "life"_L1, r.life, error, decodeBar) &&
                    readRecord(o, "happy"_L1, r.happy, error, decodeBar) &&
                    readRecord(o, "cooldowns"_L1, r.cooldowns, error, decodeCooldowns) &&
                    readRecord(o, "travel"_L1, r.travel, error, decodeTravel) &&
                    readRecord(o, "status"_L1, r.status, error, decodeStatus) &&
                    readRecord(o, "chain"_L1, r.chain, error, decodeChain) &&
                    readMap(o, "events"_L1, r.events, error, decodeEvent) &&
                    readMap(o, "messages"_L1, r.messages, error, decodeMessage) &&
                    readRecord(o, "error"_L1, r.error, error, decodeError);
    if (!ok)
        return std::nullopt;
    if (r.cooldowns && !cooldownsWithinBounds(*r.cooldowns))
        r.cooldowns.reset();
    return r;
}

std::optional<TornResponse> decodeTornResponse(const QByteArray &body, QString *error) {
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        if (error)
            *error = QStringLiteral("not JSON: ") + parseError.errorString();
        return std::nullopt;
    }
    if (!document.isObject()) {
        if (error)
            *error = QStringLiteral("not a JSON object");
        return std::nullopt;
    }
    return decodeTornResponse(document.object(), error);
}

} // namespace quillmere
