#pragma once

#include "core/model/watchlistitem.h"
#include "core/services/networksession.h"
#include "core/settings/appconfig.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>

#include <chrono>
#include <functional>
#include <optional>

namespace quillmere {

class ApiKeyStore;
class Clock;
class KeyedRequests;
class SettingsStore;

// The watched market items and their prices. Prices are fetched on demand, one request at a
// time; each result is looked up again by id, so removals during a request are safe.
class Watchlist final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Watchlist)
public:
    // Market requests are background requests of `session`: they wait for room under the limit.
    Watchlist(KeyedRequests &session, const Clock &clock, SettingsStore &settings,
              ApiKeyStore &apiKeys, AppConfig config, QObject *parent = nullptr);

    const QList<WatchlistItem> &items() const { return m_items; }
    void setRequestTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }

    void loadWatchlist();
    void saveWatchlist();
    void addToWatchlist(qint64 itemId, const QString &name);
    void removeFromWatchlist(qint64 itemId);
    // A price this young is not asked for again on a visit of the tab.
    static constexpr std::chrono::seconds freshPriceAge{60};

    // Starts one sequential pass over a copy of the list and returns at once.
    void refreshWatchlistPrices();
    // The same pass for a visit of the tab: it leaves out items priced or asked for during the
    // last minute and items whose request is still out, so quick visits cost nothing.
    void refreshStalePrices();
    // Fetches one item's price; `done` runs once the request ended (at once when none is sent).
    void fetchPrice(qint64 itemId, std::function<void()> done);

    // Sets or clears the item's alert target; a new target arms the alert afresh.
    void setTargetPrice(qint64 itemId, std::optional<qint64> targetPrice);
    bool hasTargets() const;

Q_SIGNALS:
    void itemsChanged();
    // A sequential pass ended.
    void refreshFinished();
    // A fetched price crossed the item's target (price alerts switched on).
    void priceAlertDue(const quillmere::WatchlistItem &item);

private:
    void fetchItemPrice(qint64 itemId, std::function<void()> done);
    void fetchNext(QList<qint64> remaining);
    bool isFresh(const WatchlistItem &item, const QDateTime &now) const;
    void updateItemPrice(qint64 itemId, qint64 lowestPrice, qint64 lowestPriceQuantity,
                         qint64 secondLowestPrice);
    void updateItemError(qint64 itemId, const QString &error);

    KeyedRequests &m_session;
    const Clock &m_clock;
    SettingsStore &m_settings;
    ApiKeyStore &m_apiKeys;
    AppConfig m_config;
    std::chrono::milliseconds m_timeout{defaultRequestTimeout};
    QList<WatchlistItem> m_items;
    // When each item was last asked for (this run only), and those queued or still waiting for
    // their reply.
    QHash<qint64, QDateTime> m_lastAsked;
    QSet<qint64> m_pending;
};

} // namespace quillmere
