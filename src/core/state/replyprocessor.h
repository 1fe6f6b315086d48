#pragma once

#include "core/model/accountdetails.h"
#include "core/model/tornresponse.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace quillmere {

// The events the app keeps of a reply, newest first: the status screen shows five, and a reply
// may carry a hundred, each held all day until the next poll.
constexpr qsizetype recentEventsKept = 5;

// The result of reading one 200 user reply, built off the main thread.
struct ParsedReply {
    // The start of the body for the log, when it is valid UTF-8 and `withExcerpt` was asked.
    std::optional<QString> excerpt;
    // An API error object; when present nothing else was decoded.
    std::optional<TornError> apiError;
    std::optional<TornResponse> response;
    AccountDetails details;
    std::optional<QString> error; // "Failed to parse response" / "Failed to decode user data"
    // The body was a JSON object (so a failure is one of decoding, not of parsing).
    bool isObject = false;
};

// Parses the body once, looks for an API error object, then decodes the typed record and
// extracts the account details from the same object. Only the newest `recentEventsKept` events
// and the unread messages are kept. Every text of the reply that may reach a
// log, the status or a screen has `apiKey` masked (a hostile server may echo it anywhere), and
// the excerpt is cut only after that. Touches no shared state, so it may run on any thread: a
// large body never stalls the main thread.
ParsedReply processUserReply(const QByteArray &body, bool withExcerpt,
                             const QString &apiKey = QString());

// The texts of a reply with `apiKey` masked.
void redactTexts(TornResponse &response, const QString &apiKey);
void redactTexts(AccountDetails &details, const QString &apiKey);

} // namespace quillmere
