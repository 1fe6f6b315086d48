#include "core/state/itemcatalog.h"

#include "core/api/tornapi.h"
#include "core/settings/apikeystore.h"
#include "core/state/catalogschedule.h"
#include "core/state/catalogsearch.h"
#include "core/state/keyedrequests.h"
#include "core/util/clock.h"
#include "core/util/logging.h"
#include "core/util/privatefiles.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

namespace quillmere {

namespace {

const QString unavailable = QStringLiteral("Item search unavailable: ");
const QString undecodable = QStringLiteral("Failed to decode item catalogue");

} // namespace

ItemCatalog::ItemCatalog(KeyedRequests &session, const Clock &clock, ApiKeyStore &apiKeys,
                         AppConfig config, QString cacheFile, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_clock(clock)
    , m_apiKeys(apiKeys)
    , m_config(std::move(config))
    , m_cacheFile(std::move(cacheFile)) {
    // Left readable by others by an older version: saves no longer narrow an existing folder.
    if (!m_cacheFile.isEmpty())
        privatefiles::tightenFolder(QFileInfo(m_cacheFile).absolutePath());
}

void ItemCatalog::open() {
    if (m_open)
        return;
    m_open = true;
    readCache();
    if (!m_requestOut && catalogFetchDue(m_fetchedAt, m_failedAt, m_clock.now()))
        fetch();
    Q_EMIT changed();
}

void ItemCatalog::close() {
    if (!m_open)
        return;
    m_open = false;
    // Without a cache on disk the next opening would have nothing until tomorrow's request.
    if (!m_cacheWritten)
        return;
    // Swapped out, so the memory goes back now rather than at the next assignment.
    QList<CatalogItem>().swap(m_items);
    Q_EMIT changed();
}

ItemCatalog::Status ItemCatalog::status() const {
    if (!m_open)
        return Status::closed;
    if (!m_items.isEmpty())
        return Status::ready;
    return m_requestOut ? Status::loading : Status::failed;
}

QString ItemCatalog::problem() const {
    return status() == Status::failed ? m_problem : QString();
}

QList<CatalogItem> ItemCatalog::search(const QString &text) const {
    if (!m_open)
        return {};
    return searchCatalog(m_items, text);
}

void ItemCatalog::readCache() {
    if (!m_items.isEmpty())
        return;
    QFile file(m_cacheFile);
    if (!file.exists()) {
        m_fetchedAt = QDateTime();
        return;
    }
    std::optional<CatalogCache> cache;
    if (file.size() <= largestCacheFile && file.open(QIODevice::ReadOnly))
        cache = decodeCatalogCache(file.read(largestCacheFile));
    if (!cache) {
        // Nothing of value is lost: the game gives it again.
        qCWarning(lcWatchlist, "The item catalogue cache could not be read; asking the game again");
        m_fetchedAt = QDateTime();
        return;
    }
    m_fetchedAt = cache->fetchedAt;
    m_items = std::move(cache->items);
}

void ItemCatalog::fetch() {
    const QString key = m_apiKeys.apiKey();
    if (key.isEmpty()) {
        // Not an attempt: the next opening with a key asks at once.
        m_problem = unavailable + QStringLiteral("API Key required");
        return;
    }
    const auto url = TornAPI::catalogURL(m_config.apiBase, key);
    if (!url) {
        m_problem = unavailable + QStringLiteral("Invalid URL");
        return;
    }
    qCInfo(lcWatchlist, "Fetching the item catalogue");
    NetworkRequest request;
    request.url = *url;
    request.timeout = m_timeout;
    request.background = true;
    m_requestOut = true;
    m_session.get(request, this, [this, key](const NetworkResult &result) {
        m_requestOut = false;
        fetched(result, key);
        Q_EMIT changed();
    });
}

void ItemCatalog::fetched(const NetworkResult &result, const QString &key) {
    if (!result.ok) {
        qCWarning(lcWatchlist, "Item catalogue fetch error: %s",
                  qUtf8Printable(redactedText(result.errorDescription, key)));
        failed(QStringLiteral("Network error"));
        return;
    }
    if (result.httpStatus && *result.httpStatus != 200) {
        qCWarning(lcWatchlist, "Item catalogue HTTP Error: %d", *result.httpStatus);
        failed(QStringLiteral("HTTP Error: ") + QString::number(*result.httpStatus));
        return;
    }
    const QJsonDocument document = QJsonDocument::fromJson(result.body);
    if (!document.isObject()) {
        qCWarning(lcWatchlist, "The item catalogue reply is not a JSON object");
        failed(undecodable);
        return;
    }
    if (const auto apiError = TornAPI::findTornAPIError(document.object())) {
        // The game's own words, which may echo the request and its key.
        const QString message = shownServerText(apiError->error, key);
        qCWarning(lcWatchlist, "Item catalogue API error: %s", qUtf8Printable(message));
        failed(QStringLiteral("API Error: ") + message);
        return;
    }
    qsizetype skipped = 0;
    auto items = decodeCatalogReply(document.object(), &skipped);
    if (!items) {
        qCWarning(lcWatchlist, "The item catalogue reply holds no usable item");
        failed(undecodable);
        return;
    }
    if (skipped > 0)
        qCInfo(lcWatchlist, "Item catalogue: %lld entries left out",
               static_cast<long long>(skipped));
    m_fetchedAt = m_clock.now();
    m_failedAt = QDateTime();
    m_problem.clear();
    QString error;
    m_cacheWritten =
        privatefiles::writeFile(m_cacheFile, encodeCatalogCache({m_fetchedAt, *items}), &error);
    if (!m_cacheWritten)
        qCWarning(lcWatchlist, "The item catalogue could not be cached: %s", qUtf8Printable(error));
    qCInfo(lcWatchlist, "Item catalogue: %lld items", static_cast<long long>(items->size()));
    if (m_open || !m_cacheWritten)
        m_items = std::move(*items);
}

void ItemCatalog::failed(const QString &reason) {
    m_failedAt = m_clock.now();
    // An older copy still serves; the line only shows when there is nothing to search.
    m_problem = unavailable + reason;
}

} // namespace quillmere
