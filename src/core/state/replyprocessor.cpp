#include "core/state/replyprocessor.h"

#include "core/api/tornapi.h"
#include "core/util/logging.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

#include <algorithm>
#include <iterator>

namespace quillmere {

namespace {

constexpr qsizetype excerptLength = 500;

// A reply that holds none of the members a user reply has is no user data, even if it decodes.
bool holdsUserData(const QJsonObject &object) {
    static const QLatin1StringView members[] = {
        QLatin1StringView("name"),      QLatin1StringView("player_id"),
        QLatin1StringView("energy"),    QLatin1StringView("nerve"),
        QLatin1StringView("happy"),     QLatin1StringView("life"),
        QLatin1StringView("cooldowns"), QLatin1StringView("travel"),
        QLatin1StringView("status"),    QLatin1StringView("chain"),
        QLatin1StringView("events"),    QLatin1StringView("messages")};
    return std::any_of(std::begin(members), std::end(members),
                       [&object](QLatin1StringView member) { return object.contains(member); });
}

// Masked before it is cut, so no part of a key near the cut survives.
std::optional<QString> utf8Excerpt(const QByteArray &body, const QString &apiKey) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(body);
    if (decoder.hasError())
        return std::nullopt;
    return redactedText(text, apiKey).left(excerptLength);
}

void redact(std::optional<QString> &text, const QString &apiKey) {
    if (text)
        *text = redactedText(*text, apiKey);
}

} // namespace

void redactTexts(TornResponse &response, const QString &apiKey) {
    redact(response.name, apiKey);
    if (response.travel)
        redact(response.travel->destination, apiKey);
    if (response.status) {
        redact(response.status->description, apiKey);
        redact(response.status->details, apiKey);
        redact(response.status->state, apiKey);
    }
    if (response.events) {
        for (auto &[id, event] : *response.events)
            event.event = redactedText(event.event, apiKey);
    }
    if (response.messages) {
        for (auto &[id, message] : *response.messages) {
            redact(message.name, apiKey);
            redact(message.type, apiKey);
            redact(message.title, apiKey);
        }
    }
    if (response.error)
        response.error->error = redactedText(response.error->error, apiKey);
}

void redactTexts(AccountDetails &details, const QString &apiKey) {
    if (!details.attacks)
        return;
    for (AttackResult &attack : *details.attacks) {
        redact(attack.attackerName, apiKey);
        redact(attack.defenderName, apiKey);
        redact(attack.result, apiKey);
    }
}

ParsedReply processUserReply(const QByteArray &body, bool withExcerpt, const QString &apiKey) {
    ParsedReply result;
    if (withExcerpt)
        result.excerpt = utf8Excerpt(body, apiKey);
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
    if (holdsUserData(object))
        result.response = decodeTornResponse(object);
    if (result.response) {
        result.response->keepNewestEvents(recentEventsKept);
        result.response->keepUnreadMessages();
        redactTexts(*result.response, apiKey);
    } else {
        result.error = QStringLiteral("Failed to decode user data");
    }
    result.details = extractAccountDetails(object);
    redactTexts(result.details, apiKey);
    return result;
}

} // namespace quillmere
