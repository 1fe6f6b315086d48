#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class QJsonObject;

namespace quillmere {

// The city bank investment: its amount and the seconds left of its term when the reply was made.
struct CityBankInvestment {
    qint64 amount = 0;
    qint64 timeLeft = 0;
    bool operator==(const CityBankInvestment &) const = default;
};

struct MoneyData {
    qint64 cash = 0;
    qint64 vault = 0;
    qint64 points = 0;
    qint64 tokens = 0;
    qint64 cayman = 0;
    // Absent when nothing is invested.
    std::optional<CityBankInvestment> cityBank = std::nullopt;
    bool operator==(const MoneyData &) const = default;
};

struct BattleStats {
    qint64 strength = 0;
    qint64 defense = 0;
    qint64 speed = 0;
    qint64 dexterity = 0;
    qint64 total = 0;

    BattleStats() = default;
    BattleStats(qint64 strength, qint64 defense, qint64 speed, qint64 dexterity);
    bool operator==(const BattleStats &) const = default;
};

// Named colours of the program, resolved to real colours by the UI theme.
enum class NamedColor {
    green,
    red,
    orange,
    blue,
    gray,
    yellow,
    purple,
    pink,
    cyan,
    white,
    black,
    accent,
    // The accent as the fill of a control carrying white text: a darker shade where white does
    // not read on the accent itself.
    accentFill,
    primary,
    secondary,
    windowBackground,
};

struct AttackResult {
    std::optional<QString> code;
    std::optional<qint64> timestampStarted;
    std::optional<qint64> timestampEnded;
    std::optional<qint64> attackerId;
    std::optional<QString> attackerName;
    std::optional<qint64> defenderId;
    std::optional<QString> defenderName;
    std::optional<QString> result;
    std::optional<double> respect;

    // The code, or a fresh random UUID when there is none.
    QString id() const;
    bool wasAttacker(qint64 userId) const;
    std::optional<qint64> opponentId(qint64 userId) const;
    QString opponentName(qint64 userId) const;
    // A symbol name such as "checkmark.circle.fill".
    QString resultIcon(qint64 userId) const;
    NamedColor resultColor(qint64 userId) const;
    // "0m", "59m", "1h", "1d"; empty without an end time.
    QString timeAgo(const QDateTime &now) const;
    bool operator==(const AttackResult &) const = default;
};

struct FactionChain {
    qint64 current = 0;
    qint64 max = 0;
    qint64 timeout = 0;
    qint64 cooldown = 0;
    bool operator==(const FactionChain &) const = default;
};

struct FactionData {
    QString name;
    qint64 factionId = 0;
    qint64 respect = 0;
    FactionChain chain;
    bool operator==(const FactionData &) const = default;
};

// Whether today's refills were used; each absent when the reply did not say.
struct Refills {
    std::optional<bool> energyUsed;
    std::optional<bool> nerveUsed;
    bool operator==(const Refills &) const = default;
};

// The account details read from the untyped user reply.
struct AccountDetails {
    std::optional<MoneyData> money;
    std::optional<BattleStats> stats;
    // Newest first. Absent when "attacks" is missing or not an object of objects; the game's
    // empty [] reads as an empty list.
    std::optional<QList<AttackResult>> attacks;
    // The profile's faction: 0 for a player outside any faction, absent when the reply does
    // not say.
    std::optional<qint64> factionId;
    Refills refills;
};

// Money and stats are always built, missing members reading as 0.
AccountDetails extractAccountDetails(const QJsonObject &reply);

// The faction reply, read leniently: missing members take defaults.
FactionData parseFactionData(const QJsonObject &reply);

} // namespace quillmere
