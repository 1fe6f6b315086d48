#pragma once

#include "core/model/accountdetails.h"
#include "core/state/timedalert.h"

#include <QDateTime>
#include <QList>
#include <QStringList>

#include <optional>

namespace quillmere {

inline const QString bankInvestmentIdentifier = QStringLiteral("bank_investment_ready");

// "Bank Investment Ready" at the moment the city bank term ends, counted from the reply; none
// without an investment or once the moment has passed.
std::optional<TimedAlert> planBankInvestmentAlert(const std::optional<MoneyData> &money,
                                                  const QDateTime &receivedAt,
                                                  const QDateTime &now);

} // namespace quillmere
