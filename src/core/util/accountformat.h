#pragma once

#include "core/model/accountdetails.h"

#include <QLocale>
#include <QString>

#include <optional>

namespace quillmere {

// Formatters of the account screens. Those taking a locale follow the user's; the compact ones
// are C-style and read the same everywhere.

// Currency style with the symbol "$" and no fraction: en_US gives "$1,234,567", and "-$5,000"
// below zero. The C and POSIX locales format as en_US does.
QString formatMoney(qint64 value, const QLocale &locale = QLocale());
// Decimal style with the locale's grouping: en_US gives "1,234,567".
QString formatNumber(qint64 value, const QLocale &locale = QLocale());
// "999", "1.5K", "1000.0K", "2.5M", "1.0B"; negative values stay plain.
QString formatStat(qint64 value);
// "$999", "$1K", "$1000K", "$1.2M"; exact halves go to the even neighbour.
QString formatPrice(qint64 value);
// "m:ss" with the minutes not folded into hours: 3600 gives "60:00".
QString formatChainTime(qint64 seconds);
// Red under 60 seconds left, orange under 180, green from there.
NamedColor chainColor(qint64 secondsLeft);

// The seconds left on a faction chain at `now`. The reply's timeout counts seconds left at the
// moment it was received; a value that large is an absolute Unix time instead. Never below 0.
qint64 chainSecondsLeft(const FactionChain &chain, const QDateTime &receivedAt,
                        const QDateTime &now);

// The direction arrow of an attack row: right in blue when the player attacked, else left in
// orange.
struct AttackArrow {
    QString symbol;
    NamedColor color;
};
AttackArrow attackArrow(const AttackResult &attack, qint64 userId);

} // namespace quillmere
