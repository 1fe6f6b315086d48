#pragma once

#include "core/model/catalogitem.h"
#include "core/services/networksession.h"
#include "core/settings/appconfig.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>

namespace quillmere {

class ApiKeyStore;
class Clock;
class KeyedRequests;

// The game's item catalogue for the watchlist's search. It is held in memory only while the
// add panel is open; the cache file keeps it between openings, and the game is asked for it at
// most once a day, only when the panel opens, as a background request under the limit.
class ItemCatalog final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ItemCatalog)
public:
    enum class Status {
        closed,  // the panel is closed; nothing is held
        loading, // nothing to search yet, the request is out
        ready,   // entries to search
        failed,  // nothing to search: problem() says why
    };

    // A cache file larger than this is not ours.
    static constexpr qint64 largestCacheFile = qint64(4) * 1024 * 1024;

    ItemCatalog(KeyedRequests &session, const Clock &clock, ApiKeyStore &apiKeys, AppConfig config,
                QString cacheFile, QObject *parent = nullptr);

    void setRequestTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }

    // The add panel opened: the cached entries are read, and the game is asked when the cache is
    // missing, unreadable or a day old.
    void open();
    // The add panel closed: the entries leave memory.
    void close();

    Status status() const;
    // Why nothing can be searched ("Item search unavailable: HTTP Error: 502"); empty otherwise.
    QString problem() const;
    // Matches for what the user typed (see searchCatalog); none while closed.
    QList<CatalogItem> search(const QString &text) const;
    qsizetype size() const { return m_items.size(); }
    QString cacheFile() const { return m_cacheFile; }

Q_SIGNALS:
    // The status, the problem or the entries changed.
    void changed();

private:
    void readCache();
    void fetch();
    void fetched(const NetworkResult &result, const QString &key);
    void failed(const QString &reason);

    KeyedRequests &m_session;
    const Clock &m_clock;
    ApiKeyStore &m_apiKeys;
    AppConfig m_config;
    QString m_cacheFile;
    std::chrono::milliseconds m_timeout{defaultRequestTimeout};
    bool m_open = false;
    bool m_requestOut = false;
    // False after a fetch whose cache could not be written: the entries then stay in memory.
    bool m_cacheWritten = true;
    QList<CatalogItem> m_items;
    // When the entries on disk were fetched (invalid: none there that reads).
    QDateTime m_fetchedAt;
    QDateTime m_failedAt;
    QString m_problem;
};

} // namespace quillmere
