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
    // The C and POSIX locales know no currency format ("4421187$"): read those as en_US does.
    const QLocale used =
        locale.language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates) : locale;
    // Some locales put a negative amount in parentheses ("($5,000)"), which reads as a
    // bookkeeping entry; a sign reads as what it is, money owed.
    const auto magnitude = value < 0 ? 0 - static_cast<quint64>(value) : quint64(value);
    QString text = used.toCurrencyString(qulonglong(magnitude), QStringLiteral("$"));
    if (text.isEmpty())
        text = QStringLiteral("$") + QString::number(magnitude);
    return value < 0 ? used.negativeSign() + text : text;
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

} // namespace quillmere
