#include "core/state/checkreport.h"

#include "core/state/appstate.h"
#include "core/state/statusreport.h"

#include <QJsonArray>

#include <algorithm>

namespace quillmere {

namespace {

QJsonValue textOrNull(const std::optional<QString> &text) {
    return text ? QJsonValue(*text) : QJsonValue();
}

QJsonValue integerOrNull(const std::optional<qint64> &value) {
    return value ? QJsonValue(*value) : QJsonValue();
}

QJsonValue moneyJson(const std::optional<MoneyData> &m) {
    if (!m)
        return QJsonValue();
    return QJsonObject{{QStringLiteral("cash"), m->cash},
                       {QStringLiteral("vault"), m->vault},
                       {QStringLiteral("points"), m->points},
                       {QStringLiteral("tokens"), m->tokens},
                       {QStringLiteral("cayman"), m->cayman}};
}

QJsonValue statsJson(const std::optional<BattleStats> &s) {
    if (!s)
        return QJsonValue();
    return QJsonObject{{QStringLiteral("strength"), s->strength},
                       {QStringLiteral("defense"), s->defense},
                       {QStringLiteral("speed"), s->speed},
                       {QStringLiteral("dexterity"), s->dexterity},
                       {QStringLiteral("total"), s->total}};
}

QJsonValue attacksJson(const std::optional<QList<AttackResult>> &attacks, qint64 playerId) {
    if (!attacks)
        return QJsonValue();
    QJsonArray list;
    for (const auto &a : *attacks) {
        list.append(
            QJsonObject{{QStringLiteral("code"), textOrNull(a.code)},
                        {QStringLiteral("opponentName"), a.opponentName(playerId)},
                        {QStringLiteral("opponentId"), integerOrNull(a.opponentId(playerId))},
                        {QStringLiteral("result"), textOrNull(a.result)},
                        {QStringLiteral("wasAttacker"), a.wasAttacker(playerId)}});
    }
    return list;
}

// The faction chain counts from the faction reply, as the faction screen does.
QJsonValue factionJson(const std::optional<FactionData> &f, const QDateTime &fetchTime,
                       const QDateTime &now) {
    if (!f)
        return QJsonValue();
    const qint64 elapsed = fetchTime.isValid() ? std::max<qint64>(0, fetchTime.secsTo(now)) : 0;
    return QJsonObject{{QStringLiteral("name"), f->name},
                       {QStringLiteral("factionId"), f->factionId},
                       {QStringLiteral("respect"), f->respect},
                       {QStringLiteral("chain"),
                        QJsonObject{{QStringLiteral("current"), f->chain.current},
                                    {QStringLiteral("maximum"), f->chain.max},
                                    {QStringLiteral("secondsLeft"),
                                     chainTimeoutRemaining(f->chain.timeout, fetchTime, now)},
                                    {QStringLiteral("cooldownSecondsLeft"),
                                     std::max<qint64>(0, f->chain.cooldown - elapsed)}}}};
}

} // namespace

QJsonObject checkJson(const AppState &state, const QString &keyNotice, const QDateTime &now) {
    QJsonObject out = statusJson(statusInputsOf(state), now);
    const auto &data = state.data();
    const qint64 playerId = data && data->playerId ? *data->playerId : 0;
    out.insert(QStringLiteral("money"), moneyJson(state.moneyData()));
    out.insert(QStringLiteral("battleStats"), statsJson(state.battleStats()));
    out.insert(QStringLiteral("recentAttacks"), attacksJson(state.recentAttacks(), playerId));
    out.insert(QStringLiteral("faction"),
               factionJson(state.factionData(), state.factionFetchTime(), now));
    out.insert(QStringLiteral("keyNotice"),
               keyNotice.isEmpty() ? QJsonValue() : QJsonValue(keyNotice));
    return out;
}

QString checkSummary(const AppState &state, const QString &keyNotice, const QDateTime &now) {
    QString text = statusSummary(statusJson(statusInputsOf(state), now));
    if (const auto &faction = state.factionData())
        text += QStringLiteral("\nFaction: ") + faction->name;
    if (!keyNotice.isEmpty())
        text += QStringLiteral("\nKey: ") + keyNotice;
    return text;
}

} // namespace quillmere
