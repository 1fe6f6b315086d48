#pragma once

#include "core/model/accountdetails.h"
#include "core/model/tornresponse.h"

#include <QDateTime>

#include <optional>

namespace quillmere {

// One hourly sample of the player's progress, as kept in the history database.
struct HistoryRow {
    QDateTime time; // UTC, whole seconds
    qint64 strength = 0;
    qint64 defense = 0;
    qint64 speed = 0;
    qint64 dexterity = 0;
    qint64 total = 0;
    qint64 cash = 0;
    qint64 vault = 0;
    qint64 points = 0;
    qint64 energyMaximum = 0;
    qint64 nerveMaximum = 0;
    qint64 happyMaximum = 0;
    qint64 lifeMaximum = 0;

    qint64 cashAndVault() const { return cash + vault; }
    bool operator==(const HistoryRow &) const = default;
};

// The sample of one applied reply. Nothing unless the reply carried all four bars and the
// account details have both money and stats: a partial reply would plot as a sudden drop.
std::optional<HistoryRow> historyRowFrom(const TornResponse &reply,
                                         const std::optional<MoneyData> &money,
                                         const std::optional<BattleStats> &stats,
                                         const QDateTime &now);

} // namespace quillmere
