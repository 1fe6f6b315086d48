#include "core/model/accountdetails.h"

#include "core/model/jsonread.h"
#include "core/model/tornresponse.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUuid>
#include <QtNumeric>

#include <algorithm>
#include <limits>

namespace quillmere {

using namespace Qt::Literals::StringLiterals;

namespace {

// Stats come from the game; saturate instead of overflowing on a hostile reply.
qint64 saturatingAdd(qint64 a, qint64 b) {
    qint64 r = 0;
    if (qAddOverflow(a, b, &r))
        return b < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    return r;
}

qint64 saturatingSub(qint64 a, qint64 b) {
    qint64 r = 0;
    if (qSubOverflow(a, b, &r))
        return b < 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return r;
}

struct ResultLook {
    QLatin1String result;
    QLatin1String attackerIcon;
    QLatin1String defenderIcon;
    NamedColor attackerColor;
    NamedColor defenderColor;
};

constexpr ResultLook resultLooks[] = {
    {"Attacked"_L1, "checkmark.circle.fill"_L1, "xmark.circle.fill"_L1, NamedColor::green,
     NamedColor::red},
    {"Mugged"_L1, "dollarsign.circle.fill"_L1, "xmark.circle.fill"_L1, NamedColor::green,
     NamedColor::red},
    {"Hospitalized"_L1, "cross.circle.fill"_L1, "xmark.circle.fill"_L1, NamedColor::green,
     NamedColor::red},
    {"Lost"_L1, "xmark.circle.fill"_L1, "shield.checkered"_L1, NamedColor::red, NamedColor::green},
    {"Stalemate"_L1, "equal.circle.fill"_L1, "equal.circle.fill"_L1, NamedColor::orange,
     NamedColor::orange},
    {"Escape"_L1, "figure.run"_L1, "shield.checkered"_L1, NamedColor::orange, NamedColor::green},
    {"Assist"_L1, "person.2.fill"_L1, "person.2.fill"_L1, NamedColor::blue, NamedColor::blue},
};

const ResultLook *lookFor(const std::optional<QString> &result) {
    if (!result)
        return nullptr;
    for (const ResultLook &look : resultLooks) {
        if (*result == look.result)
            return &look;
    }
    return nullptr;
}

AttackResult attackFrom(const QJsonObject &o) {
    using namespace jsonread;
    AttackResult attack;
    attack.code = text(o.value("code"_L1));
    attack.timestampStarted = integer(o.value("timestamp_started"_L1));
    attack.timestampEnded = integer(o.value("timestamp_ended"_L1));
    attack.attackerId = integer(o.value("attacker_id"_L1));
    attack.attackerName = text(o.value("attacker_name"_L1));
    attack.defenderId = integer(o.value("defender_id"_L1));
    attack.defenderName = text(o.value("defender_name"_L1));
    attack.result = text(o.value("result"_L1));
    attack.respect = number(o.value("respect"_L1));
    return attack;
}

// Absent when "attacks" is missing or anything but an object of objects; the game sends an
// empty map as [].
std::optional<QList<AttackResult>> attacksFrom(const QJsonValue &value) {
    if (value.isArray()) {
        if (value.toArray().isEmpty())
            return QList<AttackResult>();
        return std::nullopt;
    }
    if (!value.isObject())
        return std::nullopt;

    const QJsonObject map = value.toObject();
    QList<AttackResult> attacks;
    attacks.reserve(map.size());
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        const QJsonValue entry = it.value();
        if (!entry.isObject())
            return std::nullopt;
        // Entries without a code have no stable identity and are dropped.
        AttackResult attack = attackFrom(entry.toObject());
        if (attack.code)
            attacks.append(std::move(attack));
    }
    std::stable_sort(attacks.begin(), attacks.end(),
                     [](const AttackResult &a, const AttackResult &b) {
                         return a.timestampEnded.value_or(0) > b.timestampEnded.value_or(0);
                     });
    return attacks;
}

} // namespace

BattleStats::BattleStats(qint64 strength_, qint64 defense_, qint64 speed_, qint64 dexterity_)
    : strength(strength_)
    , defense(defense_)
    , speed(speed_)
    , dexterity(dexterity_)
    , total(saturatingAdd(saturatingAdd(strength_, defense_), saturatingAdd(speed_, dexterity_))) {}

QString AttackResult::id() const {
    if (code)
        return *code;
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

bool AttackResult::wasAttacker(qint64 userId) const {
    return attackerId && *attackerId == userId;
}

std::optional<qint64> AttackResult::opponentId(qint64 userId) const {
    if (!attackerId)
        return std::nullopt;
    if (*attackerId == userId)
        return defenderId;
    return attackerId;
}

QString AttackResult::opponentName(qint64 userId) const {
    const std::optional<QString> &name = wasAttacker(userId) ? defenderName : attackerName;
    if (name && !name->isEmpty())
        return *name;
    return QStringLiteral("Someone");
}

QString AttackResult::resultIcon(qint64 userId) const {
    const ResultLook *look = lookFor(result);
    if (!look)
        return QStringLiteral("questionmark.circle");
    return wasAttacker(userId) ? look->attackerIcon : look->defenderIcon;
}

NamedColor AttackResult::resultColor(qint64 userId) const {
    const ResultLook *look = lookFor(result);
    if (!look)
        return NamedColor::gray;
    return wasAttacker(userId) ? look->attackerColor : look->defenderColor;
}

QString AttackResult::timeAgo(const QDateTime &now) const {
    if (!timestampEnded)
        return QString();
    const qint64 s = saturatingSub(now.toSecsSinceEpoch(), *timestampEnded);
    // Division truncates toward zero: an end slightly in the future reads "0m".
    if (s <= 3599)
        return QString::number(s / 60) + QLatin1Char('m');
    if (s >= 86400)
        return QString::number(s / 86400) + QLatin1Char('d');
    return QString::number(s / 3600) + QLatin1Char('h');
}

AccountDetails extractAccountDetails(const QJsonObject &reply) {
    using namespace jsonread;
    AccountDetails details;

    MoneyData money;
    money.cash = integerOr(reply, "money_onhand"_L1, 0);
    std::optional<qint64> vault = integer(reply.value("vault_amount"_L1));
    if (!vault)
        vault = integer(reply.value("property_vault"_L1));
    if (!vault)
        vault = integer(reply.value("money"_L1).toObject().value("vault"_L1));
    money.vault = vault.value_or(0);
    money.points = integerOr(reply, "points"_L1, 0);
    // The game reports tokens under "donator".
    money.tokens = integerOr(reply, "donator"_L1, 0);
    money.cayman = integerOr(reply, "cayman_bank"_L1, 0);
    const QJsonObject bank = reply.value("city_bank"_L1).toObject();
    if (const qint64 amount = integerOr(bank, "amount"_L1, 0); amount > 0)
        money.cityBank =
            CityBankInvestment{amount, std::max<qint64>(integerOr(bank, "time_left"_L1, 0), 0)};
    details.money = money;

    details.stats =
        BattleStats(integerOr(reply, "strength"_L1, 0), integerOr(reply, "defense"_L1, 0),
                    integerOr(reply, "speed"_L1, 0), integerOr(reply, "dexterity"_L1, 0));

    details.attacks = attacksFrom(reply.value("attacks"_L1));
    details.factionId = integer(reply.value("faction"_L1).toObject().value("faction_id"_L1));
    // Only a real true or false counts: anything else leaves the refill unknown.
    const QJsonObject refills = reply.value("refills"_L1).toObject();
    const auto used = [&refills](QLatin1String name) -> std::optional<bool> {
        const QJsonValue value = refills.value(name);
        return value.isBool() ? std::optional<bool>(value.toBool()) : std::nullopt;
    };
    details.refills = {used("energy_refill_used"_L1), used("nerve_refill_used"_L1)};
    return details;
}

FactionData parseFactionData(const QJsonObject &reply) {
    using namespace jsonread;
    FactionData faction;
    faction.name = text(reply.value("name"_L1)).value_or(QString());
    faction.factionId = integerOr(reply, "ID"_L1, 0);
    faction.respect = integerOr(reply, "respect"_L1, 0);
    // A missing or non-object chain leaves all four at 0; toObject() of anything else is empty.
    const QJsonObject chain = reply.value("chain"_L1).toObject();
    faction.chain.current = integerOr(chain, "current"_L1, 0);
    faction.chain.max = integerOr(chain, "max"_L1, 0);
    faction.chain.timeout = chainTimeout(integer(chain.value("timeout"_L1))).value_or(0);
    faction.chain.cooldown = duration(integer(chain.value("cooldown"_L1))).value_or(0);
    return faction;
}

} // namespace quillmere
