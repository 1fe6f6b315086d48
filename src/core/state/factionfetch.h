#pragma once

#include "core/model/accountdetails.h"
#include "core/services/networksession.h"

#include <QObject>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

namespace quillmere {

// Fetches the player's faction. Secondary: failures only log, and `done` gets no record, so the
// previous faction stays on screen. The status code is not examined, only the body.
void fetchFactionData(NetworkSession &session, const std::optional<QUrl> &url,
                      std::chrono::milliseconds timeout, QObject *context,
                      std::function<void(std::optional<FactionData>)> done);

} // namespace quillmere
