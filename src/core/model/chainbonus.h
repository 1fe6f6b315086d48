#pragma once

#include <QLocale>
#include <QString>

#include <array>
#include <optional>

namespace quillmere {

// The chain lengths at which the game pays a bonus hit.
inline constexpr std::array<qint64, 13> chainBonusHits{
    10, 25, 50, 100, 250, 500, 1'000, 2'500, 5'000, 10'000, 25'000, 50'000, 100'000};

// The first bonus above `current`; none once the last one is passed.
std::optional<qint64> nextChainBonus(qint64 current);
// "Next bonus: 25 (15 to go)"; empty once the last bonus is passed.
QString nextChainBonusText(qint64 current, const QLocale &locale);

} // namespace quillmere
