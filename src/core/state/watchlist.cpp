#include "core/state/watchlist.h"

#include "core/api/tornapi.h"
#include "core/services/networksession.h"
#include "core/settings/apikeystore.h"
#include "core/settings/settingsstore.h"
#include "core/state/keyedrequests.h"
#include "core/state/marketevaluation.h"
#include "core/state/pricealert.h"
#include "core/util/clock.h"
#include "core/util/logging.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace quillmere {

Watchlist::Watchlist(KeyedRequests &session, const Clock &clock, SettingsStore &settings,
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
    m_pending.unite(QSet<qint64>(ids.cbegin(), ids.cend()));
    fetchNext(ids);
}

void Watchlist::refreshStalePrices() {
    const QDateTime now = m_clock.now();
    QList<qint64> ids;
    for (const auto &item : std::as_const(m_items)) {
        if (!isFresh(item, now))
            ids.append(item.id);
    }
    if (ids.size() < m_items.size()) {
        qCDebug(lcWatchlist, "Visit asks for %lld of %lld prices",
                static_cast<long long>(ids.size()), static_cast<long long>(m_items.size()));
    }
    m_pending.unite(QSet<qint64>(ids.cbegin(), ids.cend()));
    fetchNext(ids);
}

bool Watchlist::isFresh(const WatchlistItem &item, const QDateTime &now) const {
    if (m_pending.contains(item.id))
        return true;
    // A clock set back makes an instant in the future: that one counts as old.
    const auto young = [&](const QDateTime &at) {
        const qint64 age = at.secsTo(now);
        return at.isValid() && age >= 0 && age < freshPriceAge.count();
    };
    return (item.lastUpdated && young(*item.lastUpdated)) || young(m_lastAsked.value(item.id));
}

void Watchlist::fetchPrice(qint64 itemId, std::function<void()> done) {
    fetchItemPrice(itemId, std::move(done));
}

void Watchlist::setTargetPrice(qint64 itemId, std::optional<qint64> targetPrice) {
    if (targetPrice && *targetPrice <= 0)
        targetPrice.reset();
    for (auto &item : m_items) {
        if (item.id != itemId)
            continue;
        if (item.targetPrice == targetPrice)
            return;
        item.targetPrice = targetPrice;
        item.alertFired = false;
        saveWatchlist();
        Q_EMIT itemsChanged();
        return;
    }
}

bool Watchlist::hasTargets() const {
    return std::any_of(m_items.begin(), m_items.end(),
                       [](const WatchlistItem &item) { return item.targetPrice.has_value(); });
}

void Watchlist::fetchNext(QList<qint64> remaining) {
    if (remaining.isEmpty()) {
        Q_EMIT refreshFinished();
        return;
    }
    const qint64 itemId = remaining.takeFirst();
    fetchItemPrice(itemId, [this, remaining]() { fetchNext(remaining); });
}

void Watchlist::fetchItemPrice(qint64 itemId, std::function<void()> finished) {
    auto done = [this, itemId, finished = std::move(finished)] {
        m_pending.remove(itemId);
        finished();
    };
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
    qCInfo(lcWatchlist, "Fetching price for item %lld", static_cast<long long>(itemId));
    NetworkRequest request;
    request.url = *url;
    request.timeout = m_timeout;
    m_lastAsked.insert(itemId, m_clock.now());
    request.background = true;
    m_session.get(
        request, this, [this, itemId, key, done = std::move(done)](const NetworkResult &r) {
            const auto id = static_cast<long long>(itemId);
            if (!r.ok) {
                qCCritical(lcWatchlist, "Item %lld price fetch error: %s", id,
                           qUtf8Printable(redactedText(r.errorDescription, key)));
                updateItemError(itemId, QStringLiteral("Network Error"));
            } else if (r.httpStatus && *r.httpStatus != 200) {
                qCCritical(lcWatchlist, "Item %lld HTTP Error: %d", id, *r.httpStatus);
                updateItemError(itemId, QStringLiteral("HTTP ") + QString::number(*r.httpStatus));
            } else if (const QJsonDocument doc = QJsonDocument::fromJson(r.body); doc.isObject()) {
                const MarketEvaluation evaluation = evaluateMarketReply(doc.object());
                if (evaluation.apiError) {
                    // The game's own words, which may echo the request and its key.
                    const QString message = shownServerText(*evaluation.apiError, key);
                    qCCritical(lcWatchlist, "Item %lld API error: %s", id, qUtf8Printable(message));
                    updateItemError(itemId, message);
                } else {
                    qCDebug(lcWatchlist, "Item %lld: found %lld listings, lowest: %lld", id,
                            static_cast<long long>(evaluation.listingCount),
                            static_cast<long long>(evaluation.lowestPrice));
                    if (evaluation.listingCount == 0)
                        updateItemError(itemId, QStringLiteral("No listings"));
                    else
                        updateItemPrice(itemId, evaluation.lowestPrice,
                                        evaluation.lowestPriceQuantity,
                                        evaluation.secondLowestPrice);
                }
            } else {
                // The old price stays, but the row says it is not current.
                qCCritical(lcWatchlist, "Item %lld: the market reply could not be read", id);
                updateItemError(itemId, QStringLiteral("Could not read the price"));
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
        PriceAlertDecision alert;
        // With alerts switched off the crossing is left for when they are on again.
        if (m_settings.priceAlerts()) {
            alert = decidePriceAlert(item.targetPrice, item.alertFired, lowestPrice);
            item.alertFired = alert.fired;
        }
        const WatchlistItem updated = item;
        saveWatchlist();
        Q_EMIT itemsChanged();
        if (alert.notify)
            Q_EMIT priceAlertDue(updated);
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
