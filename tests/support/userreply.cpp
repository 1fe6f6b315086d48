#include "support/userreply.h"

#include "support/fixtures.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace quillmere {

QJsonObject UserReply::fixtureObject(const QString &name) {
    return QJsonDocument::fromJson(loadFixture(name)).object();
}

UserReply UserReply::combined() {
    return UserReply(fixtureObject(QStringLiteral("user-combined-okay.json")));
}

UserReply &UserReply::set(const QString &key, const QJsonValue &value) {
    m_object.insert(key, value);
    return *this;
}

UserReply &UserReply::remove(const QString &key) {
    m_object.remove(key);
    return *this;
}

UserReply &UserReply::flying(const QString &destination, const QDateTime &now, qint64 secondsLeft,
                             qint64 flightSeconds) {
    const qint64 landing = now.toSecsSinceEpoch() + secondsLeft;
    QJsonObject travel{{QStringLiteral("timestamp"), landing},
                       {QStringLiteral("departed"), landing - flightSeconds},
                       {QStringLiteral("time_left"), secondsLeft}};
    if (!destination.isEmpty())
        travel.insert(QStringLiteral("destination"), destination);
    return set(QStringLiteral("travel"), travel);
}

UserReply &UserReply::abroad(const QString &destination) {
    QJsonObject travel = fixtureObject(QStringLiteral("user-travel-inflight.json"))
                             .value(QStringLiteral("travel"))
                             .toObject();
    travel.insert(QStringLiteral("destination"), destination);
    travel.insert(QStringLiteral("time_left"), 0);
    return set(QStringLiteral("travel"), travel);
}

UserReply &UserReply::status(const QString &state, qint64 until) {
    QJsonObject status = m_object.value(QStringLiteral("status")).toObject();
    status.insert(QStringLiteral("state"), state);
    status.insert(QStringLiteral("description"), state);
    status.insert(QStringLiteral("until"), until);
    return set(QStringLiteral("status"), status);
}

UserReply &UserReply::chain(qint64 current, qint64 maximum, qint64 timeout, qint64 cooldown) {
    QJsonObject chain = m_object.value(QStringLiteral("chain")).toObject();
    chain.insert(QStringLiteral("current"), current);
    chain.insert(QStringLiteral("maximum"), maximum);
    chain.insert(QStringLiteral("timeout"), timeout);
    chain.insert(QStringLiteral("cooldown"), cooldown);
    return set(QStringLiteral("chain"), chain);
}

UserReply &UserReply::events(int count, const QDateTime &now, qint64 newestAgeSeconds) {
    const QJsonObject captured = fixtureObject(QStringLiteral("user-events-new-keys.json"))
                                     .value(QStringLiteral("events"))
                                     .toObject();
    QList<QJsonObject> texts;
    for (auto it = captured.begin(); it != captured.end(); ++it)
        texts.append(it.value().toObject());
    QJsonObject events;
    for (int i = 0; i < count && !texts.isEmpty(); ++i) {
        QJsonObject event = texts.at(i % texts.size());
        event.insert(QStringLiteral("timestamp"),
                     now.toSecsSinceEpoch() - newestAgeSeconds - 60 * qint64(i));
        events.insert(QStringLiteral("ev%1").arg(i, 3, 10, QLatin1Char('0')), event);
    }
    return set(QStringLiteral("events"), events);
}

UserReply &UserReply::messages(int unread) {
    QJsonObject messages = fixtureObject(QStringLiteral("user-messages-100.json"))
                               .value(QStringLiteral("messages"))
                               .toObject();
    int marked = 0;
    for (auto it = messages.begin(); it != messages.end(); ++it) {
        QJsonObject message = it.value().toObject();
        message.insert(QStringLiteral("read"), marked < unread ? 0 : 1);
        ++marked;
        it.value() = message;
    }
    return set(QStringLiteral("messages"), messages);
}

UserReply &UserReply::attacks() {
    return set(
        QStringLiteral("attacks"),
        fixtureObject(QStringLiteral("user-attacks-100.json")).value(QStringLiteral("attacks")));
}

QByteArray UserReply::bytes() const {
    return QJsonDocument(m_object).toJson(QJsonDocument::Compact);
}

} // namespace quillmere
