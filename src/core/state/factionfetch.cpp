#include "core/state/factionfetch.h"

#include "core/state/replyprocessor.h"
#include "core/util/logging.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace quillmere {

void fetchFactionData(NetworkSession &session, const std::optional<QUrl> &url,
                      std::chrono::milliseconds timeout, QObject *context,
                      std::function<void(std::optional<FactionData>)> done) {
    if (!url) {
        done(std::nullopt);
        return;
    }
    NetworkRequest request;
    request.url = *url;
    request.timeout = timeout;
    session.get(request, context, [done = std::move(done)](const NetworkResult &result) {
        if (!result.ok) {
            qCCritical(lcAppState, "Faction fetch error (optional): %s",
                       qUtf8Printable(result.errorDescription));
            done(std::nullopt);
            return;
        }
        const QJsonDocument document = QJsonDocument::fromJson(result.body);
        if (!document.isObject()) {
            done(std::nullopt);
            return;
        }
        const QJsonObject reply = document.object();
        if (const auto apiError = findTornAPIError(reply)) {
            qCCritical(lcAppState, "Faction API error: %s", qUtf8Printable(apiError->message));
            done(std::nullopt);
            return;
        }
        FactionData faction = parseFactionData(reply);
        qCInfo(lcAppState, "Faction data fetched: %s", qUtf8Printable(faction.name));
        done(std::move(faction));
    });
}

} // namespace quillmere
