#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

namespace quillmere {

// A user reply for screen tests, starting from a captured reply and changed one member at a
// time, so each test shows what it depends on.
class UserReply {
public:
    // user-combined-okay.json: okay, at home, bars, cooldowns, an idle chain.
    static UserReply combined();
    static UserReply empty() { return UserReply(QJsonObject{}); }
    // The top-level members of a fixture file.
    static QJsonObject fixtureObject(const QString &name);

    UserReply &set(const QString &key, const QJsonValue &value);
    UserReply &remove(const QString &key);
    // Flying to `destination` (omitted when empty), landing `secondsLeft` after `now`.
    UserReply &flying(const QString &destination, const QDateTime &now, qint64 secondsLeft,
                      qint64 flightSeconds);
    UserReply &abroad(const QString &destination);
    UserReply &status(const QString &state, qint64 until);
    UserReply &chain(qint64 current, qint64 maximum, qint64 timeout, qint64 cooldown = 0);
    // `count` events built from the captured event texts, the newest `newestAgeSeconds` old and
    // each next one a minute older.
    UserReply &events(int count, const QDateTime &now, qint64 newestAgeSeconds = 30);
    // The captured hundred message headers, the first `unread` of them unread.
    UserReply &messages(int unread);
    // The captured hundred attacks.
    UserReply &attacks();

    QJsonObject object() const { return m_object; }
    QByteArray bytes() const;

private:
    explicit UserReply(QJsonObject object)
        : m_object(std::move(object)) {}
    QJsonObject m_object;
};

} // namespace quillmere
