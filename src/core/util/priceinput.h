#pragma once

#include <QLocale>
#include <QString>

#include <optional>

namespace quillmere {

// A price the user typed, read or refused. Exactly one of the two is set.
struct PriceInput {
    std::optional<qint64> price;
    // Why the text was refused, short enough to show under the field.
    QString problem;
};

// Reads a typed price: digits with grouping, an optional "$" and a k/m/b suffix ("900000",
// "$900,000", "850 000", "900k", "1.2m"). Grouping and decimal marks follow `locale`, except
// that a separator which cannot be grouping (a comma or point followed by one or two digits
// before the suffix, as in "1,5m") is a decimal mark everywhere. Text that reads two ways, a
// fraction of a dollar, or a price not above $0 is refused.
PriceInput readPriceInput(const QString &text, const QLocale &locale = QLocale());

} // namespace quillmere
