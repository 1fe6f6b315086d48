#include "core/model/chainbonus.h"

#include <algorithm>

namespace quillmere {

std::optional<qint64> nextChainBonus(qint64 current) {
    const auto next = std::upper_bound(chainBonusHits.cbegin(), chainBonusHits.cend(), current);
    if (next == chainBonusHits.cend())
        return std::nullopt;
    return *next;
}

QString nextChainBonusText(qint64 current, const QLocale &locale) {
    const auto next = nextChainBonus(current);
    if (!next)
        return {};
    return QStringLiteral("Next bonus: ") + locale.toString(*next) + QStringLiteral(" (") +
           locale.toString(*next - std::max<qint64>(current, 0)) + QStringLiteral(" to go)");
}

} // namespace quillmere
