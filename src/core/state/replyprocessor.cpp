#include "core/state/replyprocessor.h"

#include "core/model/jsonread.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

namespace quillmere {

std::optional<TornAPIErrorInfo> findTornAPIError(const QJsonObject &reply) {
    const QJsonValue error = reply.value(QLatin1String("error"));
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

namespace {

constexpr qsizetype excerptLength = 500;

std::optional<QString> utf8Excerpt(const QByteArray &body) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(body);
    if (decoder.hasError())
        return std::nullopt;
    return text.left(excerptLength);
}

} // namespace

ParsedReply processUserReply(const QByteArray &body, bool withExcerpt) {
    ParsedReply result;
    if (withExcerpt)
        result.excerpt = utf8Excerpt(body);
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        result.error = QStringLiteral("Failed to parse response");
        return result;
    }
    const QJsonObject object = document.object();
    // An error reply is never decoded or applied.
    result.apiError = findTornAPIError(object);
    if (result.apiError)
        return result;
    result.response = decodeTornResponse(object);
    if (!result.response)
        result.error = QStringLiteral("Failed to decode user data");
    result.details = extractAccountDetails(object);
    return result;
}

} // namespace quillmere
