#pragma once

#include <QAnyStringView>
#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1String>
#include <QString>

#include <optional>

// Readers for game replies. Integers are accepted only as JSON numbers with a whole value within
// the 64-bit range; texts only as JSON strings; never digits in a string.
namespace quillmere::jsonread {

// Lenient readers: a value of any other kind reads as not present.
std::optional<qint64> integer(const QJsonValue &value);
std::optional<double> number(const QJsonValue &value);
std::optional<QString> text(const QJsonValue &value);

inline qint64 integerOr(const QJsonObject &object, QLatin1String key, qint64 fallback) {
    return integer(object.value(key)).value_or(fallback);
}

// Strict readers. Missing and null are the same. An optional member that is missing stays
// absent; a member of the wrong kind, or a missing required member, fails. On failure `error`
// (when given) receives the member name and the reason, and the call returns false.
bool readOptional(const QJsonObject &object, QLatin1String key, std::optional<qint64> &out,
                  QString *error);
bool readOptional(const QJsonObject &object, QLatin1String key, std::optional<double> &out,
                  QString *error);
bool readOptional(const QJsonObject &object, QLatin1String key, std::optional<QString> &out,
                  QString *error);
bool readRequired(const QJsonObject &object, QLatin1String key, qint64 &out, QString *error);
bool readRequired(const QJsonObject &object, QLatin1String key, QString &out, QString *error);

inline bool isAbsent(const QJsonValue &value) {
    return value.isUndefined() || value.isNull();
}

// Sets `error` to "<segment>.<error>", so a nested failure names its whole path. Only called on
// failure, so the success path builds no strings.
void prefixError(QString *error, QAnyStringView segment);
// Sets `error` to "<key>: <reason>".
bool fail(QString *error, QAnyStringView key, const char *reason);

} // namespace quillmere::jsonread
