#pragma once

#include "core/model/accountdetails.h"
#include "core/model/tornresponse.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace quillmere {

// An API error object in a 200 reply: {"error": {"code": 2, "error": "Incorrect key"}}.
struct TornAPIErrorInfo {
    qint64 code = 0;
    QString message;
};

// The error object of a reply body, when it has one of the recognised shape.
std::optional<TornAPIErrorInfo> findTornAPIError(const QByteArray &body);

// The result of reading one good user reply, built off the main thread.
struct ParsedReply {
    std::optional<TornResponse> response;
    AccountDetails details;
    std::optional<QString> error; // "Failed to parse response" / "Failed to decode user data"
};

// Parses the body once, then decodes the typed record and extracts the account details from the
// same object. Touches no shared state, so it may run on any thread.
ParsedReply processUserReply(const QByteArray &body);

} // namespace quillmere
