#include "core/model/jsonread.h"

#include "core/util/referencedate.h"

#include <limits>

namespace quillmere::jsonread {

std::optional<qint64> integer(const QJsonValue &value) {
    if (!value.isDouble())
        return std::nullopt;
    // toInteger() hands back its default for fractions and out-of-range values. Probe with a
    // second default so a stored value equal to the first one is not taken for a failure.
    constexpr qint64 probe = std::numeric_limits<qint64>::min();
    const qint64 whole = value.toInteger(probe);
    if (whole != probe || value.toInteger(0) == probe)
        return whole;
    return std::nullopt;
}

std::optional<double> number(const QJsonValue &value) {
    if (!value.isDouble())
        return std::nullopt;
    return value.toDouble();
}

std::optional<QString> text(const QJsonValue &value) {
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

void prefixError(QString *error, QAnyStringView segment) {
    if (error)
        *error = segment.toString() + QLatin1Char('.') + *error;
}

bool fail(QString *error, QAnyStringView key, const char *reason) {
    if (error)
        *error = key.toString() + QLatin1String(": ") + QLatin1String(reason);
    return false;
}

namespace {

const char *integerReason(const QJsonValue &value) {
    return value.isDouble() ? "not a whole 64-bit integer" : "expected an integer";
}

} // namespace

bool readOptional(const QJsonObject &object, QLatin1String key, std::optional<qint64> &out,
                  QString *error) {
    const QJsonValue value = object.value(key);
    out.reset();
    if (isAbsent(value))
        return true;
    out = integer(value);
    return out ? true : fail(error, key, integerReason(value));
}

std::optional<qint64> withinBounds(std::optional<qint64> value, qint64 lowest, qint64 highest) {
    if (value && (*value < lowest || *value > highest))
        return std::nullopt;
    return value;
}

bool readOptionalDuration(const QJsonObject &object, QLatin1String key, std::optional<qint64> &out,
                          QString *error) {
    if (!readOptional(object, key, out, error))
        return false;
    out = duration(out);
    return true;
}

bool readOptionalUnixTime(const QJsonObject &object, QLatin1String key, std::optional<qint64> &out,
                          QString *error) {
    if (!readOptional(object, key, out, error))
        return false;
    out = unixInstant(out);
    return true;
}

bool readOptional(const QJsonObject &object, QLatin1String key, std::optional<double> &out,
                  QString *error) {
    const QJsonValue value = object.value(key);
    out.reset();
    if (isAbsent(value))
        return true;
    out = number(value);
    return out ? true : fail(error, key, "expected a number");
}

bool readOptional(const QJsonObject &object, QLatin1String key, std::optional<QString> &out,
                  QString *error) {
    const QJsonValue value = object.value(key);
    out.reset();
    if (isAbsent(value))
        return true;
    out = text(value);
    return out ? true : fail(error, key, "expected a string");
}

bool readRequired(const QJsonObject &object, QLatin1String key, qint64 &out, QString *error) {
    const QJsonValue value = object.value(key);
    if (isAbsent(value))
        return fail(error, key, "missing");
    const std::optional<qint64> read = integer(value);
    if (!read)
        return fail(error, key, integerReason(value));
    out = *read;
    return true;
}

bool readRequired(const QJsonObject &object, QLatin1String key, QString &out, QString *error) {
    const QJsonValue value = object.value(key);
    if (isAbsent(value))
        return fail(error, key, "missing");
    if (!value.isString())
        return fail(error, key, "expected a string");
    out = value.toString();
    return true;
}

bool readRequired(const QJsonObject &object, QLatin1String key, bool &out, QString *error) {
    const QJsonValue value = object.value(key);
    if (isAbsent(value))
        return fail(error, key, "missing");
    if (!value.isBool())
        return fail(error, key, "expected a boolean");
    out = value.toBool();
    return true;
}

bool readRequired(const QJsonObject &object, QLatin1String key, QStringList &out, QString *error) {
    const QJsonValue value = object.value(key);
    if (isAbsent(value))
        return fail(error, key, "missing");
    if (!value.isArray())
        return fail(error, key, "expected an array");
    QStringList texts;
    const QJsonArray array = value.toArray();
    for (const QJsonValue &element : array) {
        if (!element.isString())
            return fail(error, key, "expected an array of strings");
        texts.append(element.toString());
    }
    out = texts;
    return true;
}

namespace {

std::optional<QDateTime> referenceInstant(const QJsonValue &value) {
    if (!value.isDouble())
        return std::nullopt;
    QDateTime when = fromReferenceSeconds(value.toDouble());
    if (!when.isValid())
        return std::nullopt;
    return when;
}

} // namespace

bool readRequiredInstant(const QJsonObject &object, QLatin1String key, QDateTime &out,
                         QString *error) {
    const QJsonValue value = object.value(key);
    if (isAbsent(value))
        return fail(error, key, "missing");
    const auto when = referenceInstant(value);
    if (!when)
        return fail(error, key, "expected an instant");
    out = *when;
    return true;
}

bool readOptionalInstant(const QJsonObject &object, QLatin1String key,
                         std::optional<QDateTime> &out, QString *error) {
    const QJsonValue value = object.value(key);
    out.reset();
    if (isAbsent(value))
        return true;
    out = referenceInstant(value);
    return out ? true : fail(error, key, "expected an instant");
}

std::optional<QJsonObject> parseObject(const QByteArray &json) {
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

} // namespace quillmere::jsonread
