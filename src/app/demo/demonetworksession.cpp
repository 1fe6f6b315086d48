#include "app/demo/demonetworksession.h"

#include "core/util/clock.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

namespace quillmere {

namespace {

// Mexico is 26 minutes away; the demo starts 15 minutes into the flight and spends 5 minutes
// abroad between flights.
constexpr qint64 flightSeconds = 26 * 60;
constexpr qint64 abroadSeconds = 5 * 60;
constexpr qint64 startIntoFlight = 15 * 60;
// A city bank term that matures eight minutes in, so its row counts down and its notification
// comes; the game then reports no investment.
constexpr qint64 bankTermSeconds = 8 * 60;
constexpr qint64 bankTermAmount = 2'400'000'000;
// A reply takes a moment, so the refresh spinner shows.
constexpr int replyDelayMs = 250;

QByteArray resource(const QString &name) {
    QFile file(QStringLiteral(":/quillmere/demo/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QJsonObject resourceObject(const QString &name) {
    return QJsonDocument::fromJson(resource(name)).object();
}

// Timestamps in the sample are written as seconds before the reply (negative numbers).
QJsonObject movedToNow(QJsonObject entries, const QStringList &fields, qint64 now) {
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        QJsonObject entry = it.value().toObject();
        for (const QString &field : fields) {
            if (entry.contains(field))
                entry.insert(field, now + entry.value(field).toInteger());
        }
        it.value() = entry;
    }
    return entries;
}

QJsonObject chainAt(QJsonObject chain, qint64 elapsed) {
    // Between 50 s and 170 s left: the card passes through each of its colours.
    chain.insert(QStringLiteral("timeout"), 170 - elapsed % 120);
    return chain;
}

} // namespace

DemoNetworkSession::DemoNetworkSession(const Clock &clock)
    : m_clock(clock)
    , m_start(clock.now())
    , m_user(resourceObject(QStringLiteral("demo-user.json")))
    , m_faction(resourceObject(QStringLiteral("demo-faction.json")))
    , m_market(resourceObject(QStringLiteral("demo-market.json"))) {}

qint64 DemoNetworkSession::secondsSinceStart(const QDateTime &now) const {
    return std::max<qint64>(0, m_start.secsTo(now));
}

QJsonObject DemoNetworkSession::userReply(const QDateTime &now) const {
    const qint64 t = secondsSinceStart(now);
    const qint64 epoch = now.toSecsSinceEpoch();
    QJsonObject reply = m_user;
    reply.insert(QStringLiteral("server_time"), epoch);
    reply.insert(QStringLiteral("timestamp"), epoch);

    const qint64 phase = (t + startIntoFlight) % (flightSeconds + abroadSeconds);
    QJsonObject travel = reply.value(QStringLiteral("travel")).toObject();
    const bool flying = phase < flightSeconds;
    const qint64 departed = epoch - phase;
    travel.insert(QStringLiteral("departed"), departed);
    travel.insert(QStringLiteral("timestamp"), departed + flightSeconds);
    travel.insert(QStringLiteral("time_left"), flying ? flightSeconds - phase : 0);
    reply.insert(QStringLiteral("travel"), travel);

    reply.insert(QStringLiteral("cooldowns"),
                 QJsonObject{{QStringLiteral("drug"), std::max<qint64>(0, 40 * 60 - t)},
                             {QStringLiteral("medical"), std::max<qint64>(0, 3 * 60 - t)},
                             {QStringLiteral("booster"), 0}});

    QJsonObject energy = reply.value(QStringLiteral("energy")).toObject();
    const bool full = (t / 60) % 2 == 1;
    const qint64 maximum = energy.value(QStringLiteral("maximum")).toInteger();
    energy.insert(QStringLiteral("current"), full ? maximum : maximum - 5);
    energy.insert(QStringLiteral("fulltime"), full ? 0 : 60 - t % 60);
    reply.insert(QStringLiteral("energy"), energy);

    reply.insert(QStringLiteral("chain"),
                 chainAt(reply.value(QStringLiteral("chain")).toObject(), t));
    const bool invested = t < bankTermSeconds;
    reply.insert(QStringLiteral("city_bank"),
                 QJsonObject{{QStringLiteral("amount"), invested ? bankTermAmount : 0},
                             {QStringLiteral("time_left"), invested ? bankTermSeconds - t : 0}});
    reply.insert(QStringLiteral("events"),
                 movedToNow(reply.value(QStringLiteral("events")).toObject(),
                            {QStringLiteral("timestamp")}, epoch));
    reply.insert(QStringLiteral("messages"),
                 movedToNow(reply.value(QStringLiteral("messages")).toObject(),
                            {QStringLiteral("timestamp")}, epoch));
    reply.insert(
        QStringLiteral("attacks"),
        movedToNow(reply.value(QStringLiteral("attacks")).toObject(),
                   {QStringLiteral("timestamp_started"), QStringLiteral("timestamp_ended")},
                   epoch));
    return reply;
}

QJsonObject DemoNetworkSession::marketReply(qint64 itemId) const {
    // Items the sample does not price have nobody selling them.
    const QJsonValue sample = m_market.value(QString::number(itemId));
    if (!sample.isObject())
        return QJsonObject{{QStringLiteral("itemmarket"),
                            QJsonObject{{QStringLiteral("listings"), QJsonArray{}}}}};
    return sample.toObject();
}

QJsonObject DemoNetworkSession::factionReply(const QDateTime &now) const {
    QJsonObject reply = m_faction;
    reply.insert(QStringLiteral("chain"),
                 chainAt(reply.value(QStringLiteral("chain")).toObject(), secondsSinceStart(now)));
    return reply;
}

void DemoNetworkSession::get(const NetworkRequest &request, QObject *context, Completion done) {
    const QString path = request.url.path();
    const QDateTime now = m_clock.now();
    NetworkResult result{true, {}, 200, {}};
    if (path.endsWith(QLatin1String("/user/"))) {
        result.body = QJsonDocument(userReply(now)).toJson(QJsonDocument::Compact);
    } else if (path.endsWith(QLatin1String("/faction/"))) {
        result.body = QJsonDocument(factionReply(now)).toJson(QJsonDocument::Compact);
    } else if (path.endsWith(QLatin1String("/torn/"))) {
        // The item catalogue, for the watchlist's search.
        result.body = resource(QStringLiteral("demo-items.json"));
    } else if (path.contains(QLatin1String("/market/"))) {
        const qint64 itemId = path.section(QLatin1Char('/'), -1).toLongLong();
        result.body = QJsonDocument(marketReply(itemId)).toJson(QJsonDocument::Compact);
    } else {
        result.httpStatus = 404;
        result.body = R"({"message":"Not Found"})";
    }
    QTimer::singleShot(replyDelayMs, context, [done = std::move(done), result] { done(result); });
}

} // namespace quillmere
