#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quillmere {

// Strict reading of one JSON object: every accessor records a failure when a required key is
// missing or a value has another JSON type, so a decoder reads all fields and then asks ok() once.
// Integers are whole numbers within qint64; digits in a string are never accepted.
class JsonFieldReader {
public:
    explicit JsonFieldReader(const QJsonObject &object)
        : m_object(object) {}

    QString string(QLatin1String key);
    qint64 integer(QLatin1String key);
    bool boolean(QLatin1String key);
    QStringList stringList(QLatin1String key);
    // Seconds since 2001-01-01 UTC (see referencedate.h).
    QDateTime instant(QLatin1String key);

    // Absent or null read as no value; any other type fails.
    std::optional<QString> optionalString(QLatin1String key);
    std::optional<qint64> optionalInteger(QLatin1String key);
    std::optional<QDateTime> optionalInstant(QLatin1String key);

    bool ok() const { return m_ok; }

    // The whole number a JSON value holds, or nothing.
    static std::optional<qint64> integerValue(const QJsonValue &value);

private:
    QJsonValue required(QLatin1String key);
    QJsonObject m_object;
    bool m_ok = true;
};

// A document that is one JSON array of records: all of them or nothing.
template <typename Decode>
auto decodeJsonList(const QByteArray &json, Decode decodeOne)
    -> std::optional<QList<typename decltype(decodeOne(QJsonObject()))::value_type>> {
    using Record = typename decltype(decodeOne(QJsonObject()))::value_type;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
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

template <typename Record, typename Encode>
QByteArray encodeJsonList(const QList<Record> &records, Encode encodeOne) {
    QJsonArray array;
    for (const Record &record : records)
        array.append(encodeOne(record));
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

// A document that is one JSON object, or nothing.
std::optional<QJsonObject> parseJsonObject(const QByteArray &json);

} // namespace quillmere
