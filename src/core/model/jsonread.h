#pragma once

#include <QAnyStringView>
#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1String>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The one JSON reader, for game replies and for the stored documents alike. Integers are accepted
// only as JSON numbers with a whole value within the 64-bit range; texts only as JSON strings;
// never digits in a string.
namespace quillmere::jsonread {

// Lenient readers: a value of any other kind reads as not present.
std::optional<qint64> integer(const QJsonValue &value);
std::optional<double> number(const QJsonValue &value);
std::optional<QString> text(const QJsonValue &value);

inline qint64 integerOr(const QJsonObject &object, QLatin1String key, qint64 fallback) {
    return integer(object.value(key)).value_or(fallback);
}

// Bounds of the numbers of time in a reply. A countdown longer than ten years, or an instant
// outside 1970 to 9999, can only be hostile; reading it as absent keeps it out of every sum with
// a clock.
inline constexpr qint64 longestDuration = 10LL * 366 * 24 * 60 * 60;
inline constexpr qint64 latestUnixSecond = 253'402'300'799; // 9999-12-31 23:59:59 UTC
std::optional<qint64> withinBounds(std::optional<qint64> value, qint64 lowest, qint64 highest);
inline std::optional<qint64> duration(std::optional<qint64> seconds) {
    return withinBounds(seconds, 0, longestDuration);
}
inline std::optional<qint64> unixInstant(std::optional<qint64> seconds) {
    return withinBounds(seconds, 0, latestUnixSecond);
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
// A countdown in seconds, or a Unix time: as readOptional, and out of bounds reads as absent.
bool readOptionalDuration(const QJsonObject &object, QLatin1String key, std::optional<qint64> &out,
                          QString *error);
bool readOptionalUnixTime(const QJsonObject &object, QLatin1String key, std::optional<qint64> &out,
                          QString *error);
bool readRequired(const QJsonObject &object, QLatin1String key, QString &out, QString *error);
bool readRequired(const QJsonObject &object, QLatin1String key, bool &out, QString *error);
bool readRequired(const QJsonObject &object, QLatin1String key, QStringList &out, QString *error);
// Instants of the stored documents: seconds since 2001-01-01 UTC (see referencedate.h).
bool readRequiredInstant(const QJsonObject &object, QLatin1String key, QDateTime &out,
                         QString *error);
bool readOptionalInstant(const QJsonObject &object, QLatin1String key,
                         std::optional<QDateTime> &out, QString *error);

inline bool isAbsent(const QJsonValue &value) {
    return value.isUndefined() || value.isNull();
}

// Sets `error` to "<segment>.<error>", so a nested failure names its whole path. Only called on
// failure, so the success path builds no strings.
void prefixError(QString *error, QAnyStringView segment);
// Sets `error` to "<key>: <reason>".
bool fail(QString *error, QAnyStringView key, const char *reason);

// A document that is one JSON object, or nothing.
std::optional<QJsonObject> parseObject(const QByteArray &json);

// A document that is one JSON array of records: all of them or nothing. `decodeOne` takes a
// QJsonObject and gives an optional record.
template <typename Decode>
auto decodeList(const QByteArray &json, Decode decodeOne)
    -> std::optional<QList<typename decltype(decodeOne(QJsonObject()))::value_type>> {
    using Record = typename decltype(decodeOne(QJsonObject()))::value_type;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QList<Record> records;
    const QJsonArray array = document.array();
    records.reserve(array.size());
    for (const QJsonValue &element : array) {
        if (!element.isObject())
            return std::nullopt;
        auto record = decodeOne(element.toObject());
        if (!record)
            return std::nullopt;
        records.append(std::move(*record));
    }
    return records;
}

// The records of a stored list, `{"<member>": [record, ...]}`, that `decodeOne` reads, in file
// order. The others are left out and counted in `skipped` when given.
template <typename Decode>
auto recordsIn(const QJsonObject &stored, QLatin1String member, Decode decodeOne,
               qsizetype *skipped = nullptr)
    -> QList<typename decltype(decodeOne(QJsonObject()))::value_type> {
    QList<typename decltype(decodeOne(QJsonObject()))::value_type> records;
    for (const QJsonValue &element : stored.value(member).toArray()) {
        if (auto record = decodeOne(element.toObject()))
            records.append(std::move(*record));
        else if (skipped)
            ++*skipped;
    }
    return records;
}

// Pretty-printed, so a user can edit the stored file.
template <typename Record, typename Encode>
QByteArray encodeList(const QList<Record> &records, Encode encodeOne) {
    QJsonArray array;
    for (const Record &record : records)
        array.append(encodeOne(record));
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

} // namespace quillmere::jsonread
