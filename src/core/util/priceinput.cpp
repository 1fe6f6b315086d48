#include "core/util/priceinput.h"

#include <QList>

#include <algorithm>
#include <cmath>

namespace quillmere {

namespace {

const QString emptyText = QStringLiteral("Type a price, such as 900k");
const QString notPositive = QStringLiteral("The price must be above $0");
const QString foreignCharacters = QStringLiteral("Use digits, with k, m or b at the end");
const QString misplacedSeparators = QStringLiteral("Check the separators in the number");
const QString ambiguous = QStringLiteral("Ambiguous: type the number without separators");
const QString fractionOfADollar = QStringLiteral("Whole dollars only, or add k, m or b");
const QString tooLarge = QStringLiteral("That price is too large");

// Marks that only ever group digits: spaces of every width, apostrophes, underscores, and the
// locale's own group separator when it is none of "." and ",".
bool isGroupOnly(QChar c, const QLocale &locale) {
    static const QString marks = QStringLiteral(" \u00A0\u202F\u2009'\u2019_");
    if (marks.contains(c))
        return true;
    const QString own = locale.groupSeparator();
    return own.size() == 1 && own != QLatin1String(".") && own != QLatin1String(",") &&
           own.at(0) == c;
}

bool isPointOrComma(QChar c) {
    return c == QLatin1Char('.') || c == QLatin1Char(',');
}

bool isAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Digits grouped in threes: "1", "12 345", "1.234.567". Every separator is the same one.
std::optional<QString> ungrouped(const QString &text) {
    QChar separator;
    QList<QString> groups{QString()};
    for (const QChar c : text) {
        if (isAsciiDigit(c)) {
            groups.last().append(c);
            continue;
        }
        if (!separator.isNull() && c != separator)
            return std::nullopt;
        separator = c;
        groups.append(QString());
    }
    if (groups.first().isEmpty() || (groups.size() > 1 && groups.first().size() > 3))
        return std::nullopt;
    for (qsizetype i = 1; i < groups.size(); ++i) {
        if (groups.at(i).size() != 3)
            return std::nullopt;
    }
    return groups.join(QString());
}

PriceInput refuse(const QString &problem) {
    return {std::nullopt, problem};
}

} // namespace

PriceInput readPriceInput(const QString &text, const QLocale &locale) {
    QString t = text.trimmed().toLower();
    if (t.startsWith(QLatin1Char('$')))
        t = t.mid(1).trimmed();
    else if (t.endsWith(QLatin1Char('$')))
        t = t.chopped(1).trimmed();
    if (t.isEmpty())
        return refuse(emptyText);
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QChar(0x2212)))
        return refuse(notPositive);

    double factor = 1;
    if (t.endsWith(QLatin1Char('k')))
        factor = 1e3;
    else if (t.endsWith(QLatin1Char('m')))
        factor = 1e6;
    else if (t.endsWith(QLatin1Char('b')))
        factor = 1e9;
    const bool suffixed = factor != 1;
    if (suffixed)
        t = t.chopped(1).trimmed();
    if (t.isEmpty())
        return refuse(emptyText);

    // Every group-only mark becomes a space, so what is left to judge is "." and ",".
    QList<qsizetype> pointsAndCommas;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (isGroupOnly(c, locale)) {
            t[i] = QLatin1Char(' ');
        } else if (isPointOrComma(c)) {
            pointsAndCommas.append(i);
        } else if (!isAsciiDigit(c)) {
            return refuse(foreignCharacters);
        }
    }
    if (!isAsciiDigit(t.front()) || !isAsciiDigit(t.back()))
        return refuse(misplacedSeparators);

    // Where the fraction starts, if anywhere.
    std::optional<qsizetype> decimal;
    if (!pointsAndCommas.isEmpty()) {
        const qsizetype last = pointsAndCommas.last();
        const QChar lastMark = t.at(last);
        const qsizetype sameAsLast =
            std::count_if(pointsAndCommas.cbegin(), pointsAndCommas.cend(),
                          [&](qsizetype i) { return t.at(i) == lastMark; });
        const bool mixed = sameAsLast != pointsAndCommas.size();
        const QString after = t.mid(last + 1);
        if (mixed) {
            // "1.234,5" or "1,234.5": the last kind is the decimal mark and comes once.
            if (sameAsLast > 1)
                return refuse(misplacedSeparators);
            decimal = last;
        } else if (sameAsLast == 1 && !after.contains(QLatin1Char(' '))) {
            if (after.size() != 3) {
                // Cannot be grouping, so it is a decimal mark in every locale ("1,5m").
                decimal = last;
            } else if (QString(lastMark) == locale.decimalPoint()) {
                decimal = last;
            } else if (QString(lastMark) != locale.groupSeparator()) {
                // "1.500" where "." means nothing: a thousand and a half, or fifteen hundred.
                return refuse(ambiguous);
            }
        }
    }

    const QString whole = decimal ? t.left(*decimal) : t;
    const QString fraction = decimal ? t.mid(*decimal + 1) : QString();
    for (const QChar c : fraction) {
        if (!isAsciiDigit(c))
            return refuse(misplacedSeparators);
    }
    const auto digits = ungrouped(whole);
    if (!digits)
        return refuse(misplacedSeparators);
    if (!suffixed && fraction.count(QLatin1Char('0')) != fraction.size())
        return refuse(fractionOfADollar);
    // Far above any real price; also keeps the conversion below exact.
    if (digits->size() > 15)
        return refuse(tooLarge);

    bool ok = false;
    const double number = QLocale::c().toDouble(
        fraction.isEmpty() ? *digits : *digits + QLatin1Char('.') + fraction, &ok);
    if (!ok)
        return refuse(misplacedSeparators);
    const double value = std::round(number * factor);
    if (value <= 0)
        return refuse(notPositive);
    if (value > 1e15)
        return refuse(tooLarge);
    return {static_cast<qint64>(value), QString()};
}

} // namespace quillmere
