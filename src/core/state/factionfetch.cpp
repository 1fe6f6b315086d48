#include "core/state/factionfetch.h"

#include "core/api/tornapi.h"
#include "core/model/jsonread.h"
#include "core/util/logging.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

namespace quillmere {

std::optional<FactionData> readFactionReply(const NetworkResult &result, const QString &apiKey) {
    if (!result.ok) {
        qCCritical(lcRefresh, "Faction fetch error (optional): %s",
                   qUtf8Printable(redactedText(result.errorDescription, apiKey)));
        return std::nullopt;
    }
    const QJsonDocument document = QJsonDocument::fromJson(result.body);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject reply = document.object();
    if (const auto apiError = TornAPI::findTornAPIError(reply)) {
        qCCritical(lcRefresh, "Faction API error: %s",
                   qUtf8Printable(redactedText(apiError->error, apiKey)));
        return std::nullopt;
    }
    // A server error page that happens to be JSON, or an empty object, is no faction: the
    // previous one stays on screen.
    const int status = result.httpStatus.value_or(0);
    if (status != 200) {
        qCCritical(lcRefresh, "Faction reply ignored: HTTP %d", status);
        return std::nullopt;
    }
    if (!jsonread::integer(reply.value(QLatin1String("ID")))) {
        qCCritical(lcRefresh, "Faction reply ignored: no faction ID");
        return std::nullopt;
    }
    FactionData faction = parseFactionData(reply);
    // Shown on the faction screen as it is logged: without a key the server echoed.
    faction.name = redactedText(faction.name, apiKey);
    qCInfo(lcRefresh, "Faction data fetched: %s", qUtf8Printable(faction.name));
    return faction;
}

void fetchFactionData(NetworkSession &session, const std::optional<QUrl> &url,
                      std::chrono::milliseconds timeout, QObject *context,
                      std::function<void(std::optional<FactionData>)> done) {
    if (!url) {
        done(std::nullopt);
        return;
    }
    const QString apiKey =
        QUrlQuery(*url).queryItemValue(QStringLiteral("key"), QUrl::FullyDecoded);
    NetworkRequest request;
    request.url = *url;
    request.timeout = timeout;
    session.get(request, context, [done = std::move(done), apiKey](const NetworkResult &result) {
        done(readFactionReply(result, apiKey));
    });
}

} // namespace quillmere
