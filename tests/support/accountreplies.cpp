/*
 * Builds API replies for tests by loading JSON fixtures and changing only the keys a test cares
 * about. Both builders edit a parsed object and return it as compact JSON, so fields they don't
 * touch keep the fixture's values.
 */
#include "support/accountreplies.h"

#include "support/fixtures.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace quillmere {

namespace {

// Text that does not parse as a JSON object gives an empty object here, not an error.
QJsonObject fixtureObject(const char *name) {
    return QJsonDocument::fromJson(loadFixture(QString::fromLatin1(name))).object();
}

} // namespace

QByteArray accountUserReply(int attackCount, bool withPlayerId) {
    QJsonObject reply = fixtureObject("user-combined-okay.json");
    for (const char *name : {"user-money.json", "user-battlestats.json"}) {
        const QJsonObject part = fixtureObject(name);
        // A key present in both objects takes the value of the part merged last.
        for (auto it = part.begin(); it != part.end(); ++it)
            reply.insert(it.key(), it.value());
    }
    const QJsonObject attacks = fixtureObject("user-attacks-100.json").value(u"attacks").toObject();
    QJsonObject kept;
    // Which attacks come first follows the object's key order, not their time. A count of 0 keeps
    // none, and one above the fixture's size keeps them all.
    for (auto it = attacks.begin(); it != attacks.end() && kept.size() < attackCount; ++it)
        kept.insert(it.key(), it.value());
    reply.insert(QStringLiteral("attacks"), kept);
    if (withPlayerId)
        reply.insert(QStringLiteral("player_id"), attacksFixturePlayer);
    else
        reply.remove(QStringLiteral("player_id"));
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

QByteArray factionReply(qint64 current, qint64 max, qint64 timeout) {
    QJsonObject reply = fixtureObject("faction-basic.json");
    reply.insert(QStringLiteral("chain"), QJsonObject{{QStringLiteral("current"), current},
                                                      {QStringLiteral("max"), max},
                                                      {QStringLiteral("timeout"), timeout},
                                                      {QStringLiteral("modifier"), 1},
                                                      {QStringLiteral("cooldown"), 0},
                                                      {QStringLiteral("start"), 0},
                                                      {QStringLiteral("end"), 0}});
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

} // namespace quillmere
