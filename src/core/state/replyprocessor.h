#pragma once

#include "core/model/accountdetails.h"
#include "core/model/tornresponse.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace quillmere {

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
// extracts the account details from the same object. Touches no shared state, so it may run on
// any thread: a large body never stalls the main thread.
ParsedReply processUserReply(const QByteArray &body, bool withExcerpt);

} // namespace quillmere
