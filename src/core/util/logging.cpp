#include "core/util/logging.h"

#include <QUrlQuery>

namespace quillmere {

Q_LOGGING_CATEGORY(lcAppState, "com.quillmere.AppState", QtInfoMsg)
Q_LOGGING_CATEGORY(lcRefresh, "com.quillmere.refresh", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSettings, "com.quillmere.settings", QtInfoMsg)
Q_LOGGING_CATEGORY(lcKeyring, "com.quillmere.keyring", QtInfoMsg)
Q_LOGGING_CATEGORY(lcNetwork, "com.quillmere.network", QtInfoMsg)
Q_LOGGING_CATEGORY(lcNotify, "com.quillmere.notify", QtInfoMsg)
Q_LOGGING_CATEGORY(lcWatchlist, "com.quillmere.watchlist", QtInfoMsg)

QString redactedUrl(const QUrl &url) {
    QUrl copy(url);
    QUrlQuery query(copy);
    if (query.hasQueryItem(QStringLiteral("key"))) {
        query.removeAllQueryItems(QStringLiteral("key"));
        query.addQueryItem(QStringLiteral("key"), QStringLiteral("***"));
        copy.setQuery(query);
    }
    return copy.toString();
}

namespace {

// Where a value written after "key=" ends: the next separator of a query, a quote or white space.
bool endsValue(QChar c) {
    return c.isSpace() || QStringView(u"&#\"'<>").contains(c);
}

// Replaces the value after every "key=" or "key%3D", in any case, with "***".
QString withKeyValuesHidden(const QString &text) {
    static constexpr QLatin1StringView name("key");
    static constexpr QLatin1StringView separators[] = {QLatin1StringView("="),
                                                       QLatin1StringView("%3D")};
    QString result;
    qsizetype from = 0;
    qsizetype copied = 0;
    while ((from = text.indexOf(name, from, Qt::CaseInsensitive)) >= 0) {
        qsizetype value = -1;
        const QStringView rest = QStringView(text).mid(from + name.size());
        for (const QLatin1StringView separator : separators) {
            if (rest.startsWith(separator, Qt::CaseInsensitive)) {
                value = from + name.size() + separator.size();
                break;
            }
        }
        if (value < 0) {
            ++from;
            continue;
        }
        qsizetype end = value;
        while (end < text.size() && !endsValue(text.at(end)))
            ++end;
        if (end > value) {
            result.append(QStringView(text).mid(copied, value - copied));
            result.append(QLatin1StringView("***"));
            copied = end;
        }
        from = end;
    }
    if (copied == 0)
        return text;
    result.append(QStringView(text).mid(copied));
    return result;
}

} // namespace

namespace {

// Where `key` starts at `from` in `text`, in any case and with any white space between two of
// its characters: the end of the match, or -1.
qsizetype keyEndsAt(QStringView text, qsizetype from, QStringView key) {
    qsizetype at = from;
    for (qsizetype k = 0; k < key.size(); ++k) {
        if (k > 0) {
            while (at < text.size() && text.at(at).isSpace())
                ++at;
        }
        if (at >= text.size() || text.at(at).toCaseFolded() != key.at(k).toCaseFolded())
            return -1;
        ++at;
    }
    return at;
}

QString withKeyHidden(const QString &text, const QString &key) {
    if (key.isEmpty())
        return text;
    QString result;
    qsizetype copied = 0;
    for (qsizetype from = 0; from < text.size();) {
        const qsizetype end = keyEndsAt(text, from, key);
        if (end < 0) {
            ++from;
            continue;
        }
        result.append(QStringView(text).mid(copied, from - copied));
        result.append(QLatin1StringView("***"));
        copied = from = end;
    }
    if (copied == 0)
        return text;
    result.append(QStringView(text).mid(copied));
    return result;
}

} // namespace

QString redactedText(const QString &text, const QString &knownKey) {
    QString result = text;
    if (!knownKey.isEmpty()) {
        result = withKeyHidden(result, knownKey);
        const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(knownKey));
        if (encoded != knownKey)
            result = withKeyHidden(result, encoded);
    }
    return withKeyValuesHidden(result);
}

QString shownServerText(const QString &text, const QString &knownKey) {
    return redactedText(text, knownKey).left(longestServerText);
}

} // namespace quillmere
