#include "core/state/replyalertplan.h"

#include "core/util/accountformat.h"

namespace quillmere {

std::optional<TimedAlert> planBankInvestmentAlert(const std::optional<MoneyData> &money,
                                                  const QDateTime &receivedAt,
                                                  const QDateTime &now) {
    if (!money || !money->cityBank || money->cityBank->timeLeft <= 0)
        return std::nullopt;
    const QDateTime at = receivedAt.addSecs(money->cityBank->timeLeft);
    if (at <= now)
        return std::nullopt;
    return TimedAlert{bankInvestmentIdentifier, QStringLiteral("Bank Investment Ready"),
                      formatMoney(money->cityBank->amount), NotificationType::bankInvestmentReady,
                      at};
}

} // namespace quillmere
