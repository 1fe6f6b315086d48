#include "core/history/historyrow.h"

namespace quillmere {

std::optional<HistoryRow> historyRowFrom(const TornResponse &reply,
                                         const std::optional<MoneyData> &money,
                                         const std::optional<BattleStats> &stats,
                                         const QDateTime &now) {
    const std::optional<Bars> bars = reply.bars();
    if (!bars || !money || !stats)
        return std::nullopt;
    HistoryRow row;
    row.time = QDateTime::fromSecsSinceEpoch(now.toSecsSinceEpoch(), Qt::UTC);
    row.strength = stats->strength;
    row.defense = stats->defense;
    row.speed = stats->speed;
    row.dexterity = stats->dexterity;
    row.total = stats->total;
    row.cash = money->cash;
    row.vault = money->vault;
    row.points = money->points;
    row.energyMaximum = bars->energy.maximum;
    row.nerveMaximum = bars->nerve.maximum;
    row.happyMaximum = bars->happy.maximum;
    row.lifeMaximum = bars->life.maximum;
    return row;
}

} // namespace quillmere
