#include "core/util/accountformat.h"

#include <QDateTime>

#include <array>
#include <charconv>
#include <cmath>

namespace quillmere {

namespace {

// printf's "%.Nf" in the C locale: correctly rounded, a binary exact half to the even digit.
QString fixed(double value, int decimals) {
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return QString::number(value, 'f', decimals);
    return QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
}

} // namespace

QString formatMoney(qint64 value, const QLocale &locale) {
    QString text = locale.toCurrencyString(value, QStringLiteral("$"));
    if (text.isEmpty())
        return QStringLiteral("$") + QString::number(value);
    return text;
}

QString formatNumber(qint64 value, const QLocale &locale) {
    const QString text = locale.toString(value);
    return text.isEmpty() ? QString::number(value) : text;
}

QString formatStat(qint64 value) {
    const auto d = double(value);
    if (value >= 1'000'000'000)
        return fixed(d / 1e9, 1) + QLatin1Char('B');
    if (value >= 1'000'000)
        return fixed(d / 1e6, 1) + QLatin1Char('M');
    if (value >= 1'000)
        return fixed(d / 1e3, 1) + QLatin1Char('K');
    return QString::number(value);
}

QString formatPrice(qint64 value) {
    const auto d = double(value);
    if (value >= 1'000'000)
        return QLatin1Char('$') + fixed(d / 1e6, 1) + QLatin1Char('M');
    if (value >= 1'000)
        return QLatin1Char('$') + fixed(d / 1e3, 0) + QLatin1Char('K');
    return QLatin1Char('$') + QString::number(value);
}

QString formatChainTime(qint64 seconds) {
    return QString::asprintf("%lld:%02lld", static_cast<long long>(seconds / 60),
                             static_cast<long long>(seconds % 60));
}

NamedColor chainColor(qint64 secondsLeft) {
    if (secondsLeft < 60)
        return NamedColor::red;
    if (secondsLeft < 180)
        return NamedColor::orange;
    return NamedColor::green;
}

qint64 chainSecondsLeft(const FactionChain &chain, const QDateTime &receivedAt,
                        const QDateTime &now) {
    constexpr qint64 absoluteThreshold = 1'000'000'000;
    qint64 left = 0;
    if (chain.timeout > absoluteThreshold) {
        left = chain.timeout - now.toSecsSinceEpoch();
    } else {
        // Whole seconds gone since the reply; a clock set back does not add time.
        const qint64 elapsed =
            receivedAt.isValid() && now.isValid() ? receivedAt.msecsTo(now) / 1000 : 0;
        left = chain.timeout - std::max<qint64>(0, elapsed);
    }
    return std::max<qint64>(0, left);
}

AttackArrow attackArrow(const AttackResult &attack, qint64 userId) {
    if (attack.wasAttacker(userId))
        return {QStringLiteral("arrow.right"), NamedColor::blue};
    return {QStringLiteral("arrow.left"), NamedColor::orange};
}

std::optional<qint64> parsePriceText(const QString &text) {
    QString t = text.trimmed().toLower();
    if (t.startsWith(QLatin1Char('$')))
        t = t.mid(1).trimmed();
    t.remove(QLatin1Char(','));
    t.remove(QLatin1Char(' '));
    t.remove(QLatin1Char('_'));
    double factor = 1;
    if (t.endsWith(QLatin1Char('k')))
        factor = 1e3;
    else if (t.endsWith(QLatin1Char('m')))
        factor = 1e6;
    else if (t.endsWith(QLatin1Char('b')))
        factor = 1e9;
    if (factor != 1)
        t.chop(1);
    if (t.isEmpty())
        return std::nullopt;
    for (const QChar c : std::as_const(t)) {
        if (!c.isDigit() && c != QLatin1Char('.'))
            return std::nullopt;
    }
    if (t.count(QLatin1Char('.')) > 1 || (factor == 1 && t.contains(QLatin1Char('.'))))
        return std::nullopt;
    bool ok = false;
    const double number = QLocale::c().toDouble(t, &ok);
    if (!ok)
        return std::nullopt;
    const double value = std::round(number * factor);
    // Far above any real price; keeps the conversion defined.
    if (value <= 0 || value > 1e15)
        return std::nullopt;
    return static_cast<qint64>(value);
}

} // namespace quillmere
