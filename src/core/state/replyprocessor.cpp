#include "core/state/replyprocessor.h"

#include "core/model/jsonread.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace quillmere {

std::optional<TornAPIErrorInfo> findTornAPIError(const QByteArray &body) {
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return std::nullopt;
    const QJsonValue error = document.object().value(QLatin1String("error"));
    if (!error.isObject())
        return std::nullopt;
    const QJsonObject errorObject = error.toObject();
    const QJsonValue message = errorObject.value(QLatin1String("error"));
    if (!message.isString())
        return std::nullopt;
    TornAPIErrorInfo info;
    info.message = message.toString();
    info.code = jsonread::integer(errorObject.value(QLatin1String("code"))).value_or(0);
    return info;
}

ParsedReply processUserReply(const QByteArray &body) {
    ParsedReply result;
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        result.error = QStringLiteral("Failed to parse response");
        return result;
    }
    const QJsonObject object = document.object();
    result.response = decodeTornResponse(object);
    if (!result.response)
        result.error = QStringLiteral("Failed to decode user data");
    result.details = extractAccountDetails(object);
    return result;
}

} // namespace quillmere
