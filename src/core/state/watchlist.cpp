#include "core/state/watchlist.h"

#include "core/api/tornapi.h"
#include "core/services/networksession.h"
#include "core/settings/apikeystore.h"
#include "core/settings/settingsstore.h"
#include "core/state/marketevaluation.h"
#include "core/util/clock.h"
#include "core/util/logging.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace quillmere {

Watchlist::Watchlist(NetworkSession &session, const Clock &clock, SettingsStore &settings,
                     ApiKeyStore &apiKeys, AppConfig config, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_clock(clock)
    , m_settings(settings)
    , m_apiKeys(apiKeys)
    , m_config(std::move(config)) {}

void Watchlist::loadWatchlist() {
    // An unreadable list starts empty; the stored text stays until the next save replaces it.
    m_items =
        m_settings.loadOrDefault(keys::watchlist, decodeWatchlistItemList, QList<WatchlistItem>());
    Q_EMIT itemsChanged();
}

void Watchlist::saveWatchlist() {
    m_settings.setDocument(keys::watchlist, encodeWatchlistItemList(m_items));
}

void Watchlist::addToWatchlist(qint64 itemId, const QString &name) {
    for (const auto &item : std::as_const(m_items)) {
        if (item.id == itemId)
            return;
    }
    WatchlistItem item;
    item.id = itemId;
    item.name = name;
    m_items.append(item);
    saveWatchlist();
    Q_EMIT itemsChanged();
    fetchItemPrice(itemId, [] {});
}

void Watchlist::removeFromWatchlist(qint64 itemId) {
    const auto removed =
        m_items.removeIf([itemId](const WatchlistItem &i) { return i.id == itemId; });
    saveWatchlist();
    if (removed > 0)
        Q_EMIT itemsChanged();
}

void Watchlist::refreshWatchlistPrices() {
    QList<qint64> ids;
    ids.reserve(m_items.size());
    for (const auto &item : std::as_const(m_items))
        ids.append(item.id);
    fetchNext(ids);
}

void Watchlist::fetchNext(QList<qint64> remaining) {
    if (remaining.isEmpty()) {
        Q_EMIT refreshFinished();
        return;
    }
    const qint64 itemId = remaining.takeFirst();
    fetchItemPrice(itemId, [this, remaining]() { fetchNext(remaining); });
}

void Watchlist::fetchItemPrice(qint64 itemId, std::function<void()> done) {
    const QString key = m_apiKeys.apiKey();
    if (key.isEmpty()) {
        done();
        return;
    }
    const auto url = TornAPI::marketURL(m_config.apiBase, itemId, key);
    if (!url) {
        done();
        return;
    }
    qCInfo(lcAppState, "Fetching price for item %lld", static_cast<long long>(itemId));
    NetworkRequest request;
    request.url = *url;
    request.timeout = m_timeout;
    m_session.get(request, this, [this, itemId, done = std::move(done)](const NetworkResult &r) {
        const auto id = static_cast<long long>(itemId);
        if (!r.ok) {
            qCCritical(lcAppState, "Item %lld price fetch error: %s", id,
                       qUtf8Printable(r.errorDescription));
            updateItemError(itemId, QStringLiteral("Network Error"));
        } else if (r.httpStatus && *r.httpStatus != 200) {
            qCCritical(lcAppState, "Item %lld HTTP Error: %d", id, *r.httpStatus);
            updateItemError(itemId, QStringLiteral("HTTP ") + QString::number(*r.httpStatus));
        } else if (const QJsonDocument doc = QJsonDocument::fromJson(r.body); doc.isObject()) {
            const MarketEvaluation evaluation = evaluateMarketReply(doc.object());
            if (evaluation.apiError) {
                qCCritical(lcAppState, "Item %lld API error: %s", id,
                           qUtf8Printable(*evaluation.apiError));
                updateItemError(itemId, *evaluation.apiError);
            } else {
                qCDebug(lcAppState, "Item %lld: found %lld listings, lowest: %lld", id,
                        static_cast<long long>(evaluation.listingCount),
                        static_cast<long long>(evaluation.lowestPrice));
                if (evaluation.listingCount == 0)
                    updateItemError(itemId, QStringLiteral("No listings"));
                else
                    updateItemPrice(itemId, evaluation.lowestPrice, evaluation.lowestPriceQuantity,
                                    evaluation.secondLowestPrice);
            }
        }
        done();
    });
}

void Watchlist::updateItemPrice(qint64 itemId, qint64 lowestPrice, qint64 lowestPriceQuantity,
                                qint64 secondLowestPrice) {
    for (auto &item : m_items) {
        if (item.id != itemId)
            continue;
        item.lowestPrice = lowestPrice;
        item.lowestPriceQuantity = lowestPriceQuantity;
        item.secondLowestPrice = secondLowestPrice;
        item.lastUpdated = m_clock.now();
        item.error.reset();
        saveWatchlist();
        Q_EMIT itemsChanged();
        return;
    }
}

void Watchlist::updateItemError(qint64 itemId, const QString &error) {
    for (auto &item : m_items) {
        if (item.id != itemId)
            continue;
        item.error = error;
        saveWatchlist();
        Q_EMIT itemsChanged();
        return;
    }
}

} // namespace quillmere
