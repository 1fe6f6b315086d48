#include "core/state/replyprocessor.h"

#include "core/api/tornapi.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

namespace quillmere {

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
    result.isObject = true;
    // An error reply is never decoded or applied.
    result.apiError = TornAPI::findTornAPIError(object);
    if (result.apiError)
        return result;
    result.response = decodeTornResponse(object);
    if (!result.response)
        result.error = QStringLiteral("Failed to decode user data");
    result.details = extractAccountDetails(object);
    return result;
}

} // namespace quillmere
