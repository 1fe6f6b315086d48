#include "core/model/githubrelease.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>

#include <algorithm>

namespace quillmere {

namespace {

bool readText(const QJsonObject &object, QLatin1String key, QString *out, QString *error) {
    const QJsonValue value = object.value(key);
    QString why;
    if (value.isUndefined())
        why = QStringLiteral("missing key \"%1\"").arg(key);
    else if (value.isNull())
        why = QStringLiteral("\"%1\" is null").arg(key);
    else if (!value.isString())
        why = QStringLiteral("\"%1\" is not a string").arg(key);
    else {
        *out = value.toString();
        return true;
    }
    if (error)
        *error = why;
    return false;
}

// An optional sign followed by ASCII digits only, within qint64.
std::optional<qint64> wholeDecimal(const QString &piece) {
    qsizetype start = 0;
    if (piece.startsWith(QLatin1Char('+')) || piece.startsWith(QLatin1Char('-')))
        start = 1;
    if (start == piece.size())
        return std::nullopt;
    for (qsizetype i = start; i < piece.size(); ++i) {
        const QChar c = piece.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const qint64 number = piece.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return number;
}

QList<qint64> versionNumbers(const QString &version) {
    QList<qint64> numbers;
    const QStringList pieces = version.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    for (const QString &piece : pieces) {
        if (const auto number = wholeDecimal(piece))
            numbers.append(*number);
    }
    return numbers;
}

} // namespace

std::optional<GitHubRelease> decodeGitHubRelease(const QByteArray &json, QString *error) {
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        if (error)
            *error = QStringLiteral("the reply is not valid JSON (%1 at offset %2)")
                         .arg(parseError.errorString())
                         .arg(parseError.offset);
        return std::nullopt;
    }
    if (!document.isObject()) {
        if (error)
            *error = QStringLiteral("the reply is not a JSON object");
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    GitHubRelease release;
    if (!readText(object, QLatin1String("tag_name"), &release.tagName, error) ||
        !readText(object, QLatin1String("html_url"), &release.htmlUrl, error) ||
        !readText(object, QLatin1String("body"), &release.body, error))
        return std::nullopt;
    return release;
}

bool isVersionGreaterThan(const QString &a, const QString &b) {
    const QList<qint64> left = versionNumbers(a);
    const QList<qint64> right = versionNumbers(b);
    const qsizetype length = std::max(left.size(), right.size());
    for (qsizetype i = 0; i < length; ++i) {
        const qint64 l = i < left.size() ? left.at(i) : 0;
        const qint64 r = i < right.size() ? right.at(i) : 0;
        if (l != r)
            return l > r;
    }
    return false;
}

QString latestVersionFromTag(const QString &tag) {
    QString version = tag;
    version.remove(QLatin1Char('v'), Qt::CaseSensitive);
    return version;
}

} // namespace quillmere
