#pragma once

#include "core/model/accountdetails.h"
#include "core/services/networksession.h"

#include <QObject>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

namespace quillmere {

// Judges one faction reply: a record only for an HTTP 200 reply that holds a faction ID and no
// API error object. Failures only log (through the key redaction), so the previous faction
// stays on screen.
std::optional<FactionData> readFactionReply(const NetworkResult &result, const QString &apiKey);

// Fetches the player's faction. Secondary: `done` gets no record when anything went wrong.
void fetchFactionData(NetworkSession &session, const std::optional<QUrl> &url,
                      std::chrono::milliseconds timeout, QObject *context,
                      std::function<void(std::optional<FactionData>)> done);

} // namespace quillmere
