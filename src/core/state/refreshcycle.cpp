#include "core/state/refreshcycle.h"

#include "core/api/tornapi.h"
#include "core/services/networkavailability.h"
#include "core/services/networksession.h"
#include "core/settings/apikeystore.h"
#include "core/state/factionfetch.h"
#include "core/state/keyedrequests.h"
#include "core/util/clock.h"
#include "core/util/logging.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace quillmere {

namespace {

// A poll has settled once its objects are deleted and the screens repainted.
constexpr std::chrono::seconds settleTime{1};

constexpr std::chrono::milliseconds minimumLoadingTime{500};
constexpr std::chrono::milliseconds longestBackoff{std::chrono::minutes(10)};
// The game's answer when a key asks more than it may.
constexpr qint64 tooManyRequestsCode = 5;

QString orNil(const std::optional<QString> &text) {
    return text.value_or(QStringLiteral("nil"));
}

QString durationText(std::chrono::milliseconds interval) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(interval).count();
    if (seconds >= 60 && seconds % 60 == 0)
        return QString::number(seconds / 60) + QStringLiteral(" min");
    return QString::number(seconds) + QStringLiteral(" s");
}

} // namespace

RefreshCycle::RefreshCycle(KeyedRequests &session, ApiKeyStore &keys, const Clock &clock,
                           QUrl apiBase, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_keys(keys)
    , m_clock(clock)
    , m_apiBase(std::move(apiBase)) {
    m_pollTimer.setTimerType(Qt::PreciseTimer);
    // One parse at a time is plenty, and between polls no thread waits idle.
    m_parsePool.setMaxThreadCount(1);
    m_parsePool.setExpiryTimeout(1000);
    m_settleTimer.setSingleShot(true);
    m_settleTimer.setTimerType(Qt::VeryCoarseTimer);
    m_settleTimer.setInterval(settleTime);
    connect(&m_settleTimer, &QTimer::timeout, this, [this] {
        if (m_returnFreedMemory)
            m_returnFreedMemory();
    });
    connect(&m_pollTimer, &QTimer::timeout, this, &RefreshCycle::pollTick);
    connect(&m_keys, &ApiKeyStore::apiKeyChanged, this, &RefreshCycle::keyChanged);
    m_loadingDelay = timerDelay(*this);
    // "Too many requests" to any request (a market price, say) slows the polls down too.
    connect(&m_session, &KeyedRequests::slowedDown, this, [this] {
        if (isPolling())
            armPollTimer();
    });
}

RefreshCycle::~RefreshCycle() = default;

void RefreshCycle::startPolling(int intervalSeconds) {
    m_pollWhenKeyArrives.reset();
    m_interval = std::chrono::seconds(std::max(1, intervalSeconds));
    m_pollTimer.stop();
    fetch();
    armPollTimer();
}

void RefreshCycle::keepPolling(int intervalSeconds) {
    if (isPolling())
        return;
    m_pollWhenKeyArrives.reset();
    m_interval = std::chrono::seconds(std::max(1, intervalSeconds));
    armPollTimer();
}

void RefreshCycle::startPollingWhenKeyKnown(int intervalSeconds) {
    m_keys.whenReady(this, [this, intervalSeconds] {
        if (isPolling())
            return;
        if (m_keys.apiKey().isEmpty())
            m_pollWhenKeyArrives = intervalSeconds;
        else
            startPolling(intervalSeconds);
    });
}

std::chrono::milliseconds RefreshCycle::currentInterval() const {
    auto interval = m_interval;
    for (int level = 0; level < m_session.slowDownLevel() && interval < longestBackoff; ++level)
        interval *= 2;
    return std::min(interval, std::max(longestBackoff, m_interval));
}

QDateTime RefreshCycle::nextPollAt() const {
    return m_nextPollAt;
}

void RefreshCycle::armPollTimer() {
    const auto interval = currentInterval();
    m_nextPollAt = m_clock.now().addMSecs(interval.count());
    m_pollTimer.start(interval);
}

void RefreshCycle::pollTick() {
    m_nextPollAt = m_clock.now().addMSecs(m_pollTimer.interval());
    // With the network known to be down a poll could only fail; it waits for the way back.
    if (m_availability && m_availability->isKnownOffline()) {
        qCDebug(lcRefresh, "Poll skipped: the network is down");
        return;
    }
    fetchFor(Asker::timer);
}

void RefreshCycle::setNetworkAvailability(NetworkAvailability *availability) {
    if (m_availability)
        disconnect(m_availability, nullptr, this, nullptr);
    m_availability = availability;
    if (m_availability) {
        connect(m_availability, &NetworkAvailability::cameBack, this, [this] {
            if (isPolling())
                fetch();
        });
    }
}

void RefreshCycle::keyChanged() {
    if (m_keys.apiKey().isEmpty())
        return;
    if (m_pollWhenKeyArrives && !isPolling()) {
        m_awaitingKey = false;
        startPolling(*m_pollWhenKeyArrives);
        return;
    }
    // A keyring that answered only after we gave up on it: fetch now rather than leave the
    // missing-key error up until the next tick.
    if (std::exchange(m_awaitingKey, false))
        fetch();
}

void RefreshCycle::fetch() {
    fetchFor(Asker::user);
}

bool RefreshCycle::holdsBack(const QString &key, Asker asker) const {
    // A new key has its own allowance, and the reply for the old one is no answer for it.
    if (key != m_lastRequestKey)
        return false;
    if (m_userRequestsOut > 0) {
        qCDebug(lcRefresh, "Refresh joins the one in flight");
        return true;
    }
    if (asker == Asker::user && m_session.slowDownLevel() > 0) {
        qCInfo(lcRefresh, "Refresh skipped: slowed down until the next poll");
        return true;
    }
    if (m_lastRequestAt.isValid() && m_lastRequestAt.msecsTo(m_clock.now()) <
                                         std::chrono::milliseconds(minimumRequestSpacing).count()) {
        qCDebug(lcRefresh, "Refresh skipped: the last request went out less than %lld s ago",
                static_cast<long long>(minimumRequestSpacing.count()));
        return true;
    }
    return false;
}

void RefreshCycle::fetchFor(Asker asker) {
    // A stored key arrives asynchronously from the keyring; the first fetch waits for it (the
    // key store gives up after a few seconds) instead of reporting a missing key for a moment.
    if (!m_keys.isReady()) {
        if (!m_fetchWaitsForStore) {
            m_fetchWaitsForStore = true;
            m_keys.whenReady(this, [this, asker] {
                if (std::exchange(m_fetchWaitsForStore, false))
                    fetchFor(asker);
            });
        }
        return;
    }
    m_fetchWaitsForStore = false;
    ++m_attempts;
    const QString key = m_keys.apiKey();
    if (key.isEmpty()) {
        m_awaitingKey = true;
        qCCritical(lcRefresh, "Fetch aborted: API Key required");
        Q_EMIT failed({RefreshErrorKind::keyRequired, QStringLiteral("API Key required")});
        Q_EMIT finished();
        return;
    }
    m_awaitingKey = false;
    if (holdsBack(key, asker)) {
        // The joined refresh reports its own end.
        if (m_userRequestsOut == 0)
            Q_EMIT finished();
        return;
    }
    sendUserRequest(key);
}

void RefreshCycle::sendUserRequest(const QString &key) {
    const auto url = TornAPI::url(m_apiBase, key);
    if (!url) {
        qCCritical(lcRefresh, "Fetch aborted: Invalid URL");
        Q_EMIT failed({RefreshErrorKind::invalidUrl, QStringLiteral("Invalid URL")});
        Q_EMIT finished();
        return;
    }
    if (++m_inFlight == 1)
        Q_EMIT loadingChanged(true);
    Q_EMIT requestSent();
    qCInfo(lcRefresh, "Starting data fetch from: %s...",
           qUtf8Printable(TornAPI::loggableAddress(*url)));

    const quint64 sequence = m_nextSequence++;
    const QDateTime start = m_clock.now();
    ++m_userRequestsOut;
    m_lastRequestKey = key;
    m_lastRequestAt = start;
    NetworkRequest request;
    request.url = *url;
    request.timeout = m_requestTimeout;
    m_session.get(request, this, [this, sequence, start](const NetworkResult &result) {
        handleUserReply(result, sequence, start);
    });
}

bool RefreshCycle::failureIsOvertaken(quint64 sequence) {
    if (sequence < m_newestSettled) {
        qCDebug(lcRefresh, "Dropped a failure overtaken by a newer request");
        return true;
    }
    m_newestSettled = sequence;
    return false;
}

void RefreshCycle::report(quint64 sequence, const RefreshError &error) {
    if (failureIsOvertaken(sequence))
        return;
    Q_EMIT failed(error);
}

void RefreshCycle::handleUserReply(const NetworkResult &result, quint64 sequence,
                                   const QDateTime &start) {
    const QString key = m_keys.apiKey();
    if (!result.ok || !result.httpStatus) {
        const QString description =
            result.ok ? QStringLiteral("The server did not send an HTTP response.")
                      : shownServerText(result.errorDescription, key);
        qCCritical(lcRefresh, "Network error: %s", qUtf8Printable(description));
        report(sequence,
               {RefreshErrorKind::networkError, QStringLiteral("Network error: ") + description});
        finishFetch(start);
        return;
    }
    const int status = *result.httpStatus;
    qCInfo(lcRefresh, "HTTP response: %d", status);
    if (status == 403 || status == 404) {
        qCCritical(lcRefresh, "HTTP %d: Invalid API Key", status);
        report(sequence, {RefreshErrorKind::invalidKey, QStringLiteral("Invalid API Key")});
        finishFetch(start);
        return;
    }
    if (status != 200) {
        qCCritical(lcRefresh, "HTTP Error: %d", status);
        report(sequence, {RefreshErrorKind::httpError,
                          QStringLiteral("HTTP Error: ") + QString::number(status)});
        finishFetch(start);
        return;
    }

    const QDateTime receivedAt = m_clock.now();
    auto *watcher = new QFutureWatcher<ParsedReply>(this);
    connect(watcher, &QFutureWatcher<ParsedReply>::finished, this,
            [this, watcher, sequence, start, receivedAt, key] {
                watcher->deleteLater();
                const ParsedReply parsed = watcher->future().takeResult();
                // The player's account data: only for a debugging session, never by default.
                if (parsed.excerpt) {
                    qCDebug(lcRefresh, "Raw API response: %s", qUtf8Printable(*parsed.excerpt));
                }
                if (parsed.apiError) {
                    const QString message = shownServerText(parsed.apiError->error, key);
                    qCCritical(lcRefresh, "Torn API error code %lld: %s",
                               static_cast<long long>(parsed.apiError->code),
                               qUtf8Printable(message));
                    if (parsed.apiError->code == tooManyRequestsCode) {
                        reportTooManyRequests(sequence, *parsed.apiError);
                    } else {
                        const QString text = QStringLiteral("API Error: ") + message;
                        qCCritical(lcRefresh, "Torn API error: %s", qUtf8Printable(text));
                        report(sequence, {RefreshErrorKind::apiError, text});
                    }
                    finishFetch(start);
                    return;
                }
                handleParsedReply(parsed, sequence, receivedAt);
                fetchFactionThenFinish(start, parsed.details.factionId);
            });
    const bool withExcerpt = lcRefresh().isDebugEnabled();
    watcher->setFuture(
        QtConcurrent::run(&m_parsePool, processUserReply, result.body, withExcerpt, key));
}

void RefreshCycle::reportTooManyRequests(quint64 sequence, const TornError &apiError) {
    Q_UNUSED(apiError)
    // Asking again on schedule only keeps the key blocked: the next poll is skipped and each
    // repeat doubles the wait, up to ten minutes (the requests counted the answer already).
    if (isPolling())
        armPollTimer();
    const QString text =
        QStringLiteral("Too many requests: slowing down to ") + durationText(currentInterval());
    qCCritical(lcRefresh, "%s", qUtf8Printable(text));
    report(sequence, {RefreshErrorKind::tooManyRequests, text});
}

void RefreshCycle::handleParsedReply(const ParsedReply &parsed, quint64 sequence,
                                     const QDateTime &receivedAt) {
    if (!parsed.response) {
        const QString error = parsed.error.value_or(QStringLiteral("Failed to decode user data"));
        qCCritical(lcRefresh, "Parse error: %s", qUtf8Printable(error));
        report(sequence, {parsed.isObject ? RefreshErrorKind::undecodableReply
                                          : RefreshErrorKind::unreadableReply,
                          error});
        return;
    }
    if (sequence < m_newestApplied) {
        qCDebug(lcRefresh, "Dropped a reply overtaken by a newer one");
        return;
    }
    // An older success after a newer failure is still the newest data there is.
    const bool clearsError = sequence >= m_newestSettled;
    m_newestApplied = sequence;
    m_newestSettled = std::max(m_newestSettled, sequence);
    if (m_session.slowDownLevel() > 0) {
        m_session.resume();
        if (isPolling())
            armPollTimer();
    }

    const TornResponse &response = *parsed.response;
    const qint64 lifeCurrent = response.life ? response.life->current : -1;
    const qint64 lifeMaximum = response.life ? response.life->maximum : -1;
    qCInfo(lcRefresh, "Parsed data - Name: %s, Life: %lld/%lld",
           qUtf8Printable(orNil(response.name)), static_cast<long long>(lifeCurrent),
           static_cast<long long>(lifeMaximum));
    qCInfo(lcRefresh, "Status: %s, State: %s",
           qUtf8Printable(orNil(response.status ? response.status->description : std::nullopt)),
           qUtf8Printable(orNil(response.status ? response.status->state : std::nullopt)));
    if (response.events)
        qCInfo(lcRefresh, "Events count: %lld", static_cast<long long>(response.events->size()));

    Q_EMIT replyReady({response, parsed.details, receivedAt, clearsError});
}

void RefreshCycle::fetchFactionThenFinish(const QDateTime &start, std::optional<qint64> factionId) {
    if (factionId == 0) {
        // Asking would only bring back an empty faction, at one request of every poll.
        qCInfo(lcRefresh, "Not in a faction: no faction request");
        Q_EMIT outsideFaction();
        qCInfo(lcRefresh, "Data fetch completed successfully");
        finishFetch(start);
        return;
    }
    auto url = TornAPI::factionURL(m_apiBase, m_keys.apiKey());
    // The faction comes again with the next poll; the player's own requests come first.
    if (url && !m_session.backgroundMayGo()) {
        qCInfo(lcRefresh, "Faction request skipped: %d requests in the last minute",
               m_session.lastMinute());
        url.reset();
    }
    fetchFactionData(m_session, url, m_requestTimeout, this,
                     [this, start](std::optional<FactionData> faction) {
                         if (faction)
                             Q_EMIT factionReady(*faction);
                         qCInfo(lcRefresh, "Data fetch completed successfully");
                         finishFetch(start);
                     });
}

void RefreshCycle::finishFetch(const QDateTime &start) {
    m_userRequestsOut = std::max(0, m_userRequestsOut - 1);
    Q_EMIT finished();
    // The spinner stays up for at least half a second so a fast reply does not flicker.
    const qint64 elapsed = start.msecsTo(m_clock.now());
    const qint64 remaining = std::max<qint64>(0, minimumLoadingTime.count() - elapsed);
    m_loadingDelay(std::chrono::milliseconds(remaining), [self = QPointer<RefreshCycle>(this)] {
        if (!self || self->m_inFlight == 0)
            return;
        if (--self->m_inFlight == 0) {
            Q_EMIT self->loadingChanged(false);
            if (self->m_returnFreedMemory)
                self->m_settleTimer.start();
        }
    });
}

int RefreshCycle::requestsLastMinute() const {
    return m_session.lastMinute();
}

} // namespace quillmere
