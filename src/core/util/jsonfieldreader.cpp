#include "core/util/jsonfieldreader.h"

#include "core/model/jsonread.h"

#include "core/util/referencedate.h"

namespace quillmere {

std::optional<qint64> JsonFieldReader::integerValue(const QJsonValue &value) {
    return jsonread::integer(value);
}

QJsonValue JsonFieldReader::required(QLatin1String key) {
    QJsonValue value = m_object.value(key);
    if (value.isUndefined())
        m_ok = false;
    return value;
}

QString JsonFieldReader::string(QLatin1String key) {
    const QJsonValue value = required(key);
    if (!value.isString()) {
        m_ok = false;
        return {};
    }
    return value.toString();
}

qint64 JsonFieldReader::integer(QLatin1String key) {
    const auto number = integerValue(required(key));
    if (!number) {
        m_ok = false;
        return 0;
    }
    return *number;
}

bool JsonFieldReader::boolean(QLatin1String key) {
    const QJsonValue value = required(key);
    if (!value.isBool()) {
        m_ok = false;
        return false;
    }
    return value.toBool();
}

QStringList JsonFieldReader::stringList(QLatin1String key) {
    const QJsonValue value = required(key);
    if (!value.isArray()) {
        m_ok = false;
        return {};
    }
    QStringList texts;
    const QJsonArray array = value.toArray();
    for (const QJsonValue &element : array) {
        if (!element.isString()) {
            m_ok = false;
            return {};
        }
        texts.append(element.toString());
    }
    return texts;
}

QDateTime JsonFieldReader::instant(QLatin1String key) {
    const QJsonValue value = required(key);
    QDateTime when = value.isDouble() ? fromReferenceSeconds(value.toDouble()) : QDateTime();
    if (!when.isValid())
        m_ok = false;
    return when;
}

std::optional<QString> JsonFieldReader::optionalString(QLatin1String key) {
    const QJsonValue value = m_object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString()) {
        m_ok = false;
        return std::nullopt;
    }
    return value.toString();
}

std::optional<qint64> JsonFieldReader::optionalInteger(QLatin1String key) {
    const QJsonValue value = m_object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    const auto number = integerValue(value);
    if (!number)
        m_ok = false;
    return number;
}

std::optional<QDateTime> JsonFieldReader::optionalInstant(QLatin1String key) {
    const QJsonValue value = m_object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    const QDateTime when = value.isDouble() ? fromReferenceSeconds(value.toDouble()) : QDateTime();
    if (!when.isValid()) {
        m_ok = false;
        return std::nullopt;
    }
    return when;
}

std::optional<QJsonObject> parseJsonObject(const QByteArray &json) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

} // namespace quillmere
