#pragma once

#include "core/model/accountdetails.h"
#include "core/model/tornresponse.h"
#include "core/services/freedmemory.h"
#include "core/services/networkavailability.h"
#include "core/services/networksession.h"
#include "core/settings/refreshinterval.h"
#include "core/state/replyprocessor.h"
#include "core/util/delay.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <optional>

namespace quillmere {

class ApiKeyStore;
class Clock;
class KeyedRequests;
class NetworkSession;
struct NetworkResult;

// Why a refresh did not apply a reply. The text beside it is what the user reads; code decides
// by the kind alone.
enum class RefreshErrorKind {
    keyRequired,
    invalidUrl,
    invalidKey,
    httpError,
    apiError,
    tooManyRequests,
    networkError,
    unreadableReply, // not JSON, or not a JSON object
    undecodableReply,
};

struct RefreshError {
    RefreshErrorKind kind = RefreshErrorKind::networkError;
    QString text;
    bool operator==(const RefreshError &) const = default;
};

// A good user reply, decoded and ready to apply.
struct AppliedReply {
    TornResponse response;
    AccountDetails details;
    // When the reply arrived; the chain timeout counts from it.
    QDateTime receivedAt;
    // False when a newer request has failed since this one was sent: the reply is still the
    // newest data there is, but the newer failure stays on show.
    bool clearsError = true;
};

// One refresh after another: builds the user request, judges the HTTP reply, parses it off the
// main thread, keeps overtaken replies from rolling the state back, holds the loading flag for
// at least half a second and fetches the faction after a good reply. Knows nothing of the state
// object: every outcome is a signal.
class RefreshCycle final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RefreshCycle)
public:
    // Every request goes through `requests`, which counts them and knows when the game asked us
    // to slow down.
    RefreshCycle(KeyedRequests &requests, ApiKeyStore &keys, const Clock &clock, QUrl apiBase,
                 QObject *parent = nullptr);
    ~RefreshCycle() override;

    void setRequestTimeout(std::chrono::milliseconds timeout) { m_requestTimeout = timeout; }
    // How the loading flag's minimum time is waited out; a timer unless a test holds it.
    void setLoadingDelay(Delay delay) { m_loadingDelay = std::move(delay); }
    // While it knows the network is down, timed polls are skipped (no error for each); when the
    // network comes back a poll runs at once.
    void setNetworkAvailability(NetworkAvailability *availability);
    // Called once each poll has settled, so what it freed can go back to the system.
    void setReturnFreedMemory(ReturnFreedMemory hook) { m_returnFreedMemory = std::move(hook); }

    // Restarts the polling timer with this period and fetches at once.
    void startPolling(int intervalSeconds);
    // Starts the timer with this period when none runs, without fetching now.
    void keepPolling(int intervalSeconds);
    // Polls as soon as the key store knows a key: at once, or when a key arrives later.
    void startPollingWhenKeyKnown(int intervalSeconds);
    bool isPolling() const { return m_pollTimer.isActive(); }
    // The period the timer runs at now; longer than asked while the game says we ask too often.
    std::chrono::milliseconds currentInterval() const;
    // When the timer fires next, on the injected clock; invalid while not polling.
    QDateTime nextPollAt() const;

    // Asks for one refresh and returns at once. While the key store has not answered, one fetch
    // waits for it. Asking while a request is out joins it; within five seconds of the last
    // request, or while the game has told us to slow down, nothing is sent (the game counts
    // every request against the player's allowance, whoever asks).
    void fetch();
    // Refreshes that got past the wait for the key store, including those that stopped at once.
    quint64 attempts() const { return m_attempts; }
    bool isLoading() const { return m_inFlight > 0; }
    // Requests to the game that carried the key during the minute before now, whoever sent them.
    int requestsLastMinute() const;
    // When the last user request went out; invalid before the first.
    QDateTime lastRequestAt() const { return m_lastRequestAt; }

    // One timed poll: what the timer does each period (tests call it instead of waiting). Unlike
    // fetch() it also runs while slowed down, since its period already holds the wait.
    void pollTick();

    // The shortest time between two user requests.
    static constexpr std::chrono::seconds minimumRequestSpacing{5};

Q_SIGNALS:
    void loadingChanged(bool loading);
    // A user request went out: the previous error no longer holds.
    void requestSent();
    void failed(const quillmere::RefreshError &error);
    void replyReady(const quillmere::AppliedReply &reply);
    void factionReady(const quillmere::FactionData &faction);
    // The reply says the player is in no faction; no faction request was made.
    void outsideFaction();
    // A refresh ended, whatever its outcome (the faction follow-up included).
    void finished();

private:
    void keyChanged();
    enum class Asker { user, timer };
    void fetchFor(Asker asker);
    bool holdsBack(const QString &key, Asker asker) const;
    void sendUserRequest(const QString &key);
    void handleUserReply(const NetworkResult &result, quint64 sequence, const QDateTime &start);
    void handleParsedReply(const ParsedReply &parsed, quint64 sequence,
                           const QDateTime &receivedAt);
    void report(quint64 sequence, const RefreshError &error);
    void reportTooManyRequests(quint64 sequence, const TornError &apiError);
    bool failureIsOvertaken(quint64 sequence);
    void fetchFactionThenFinish(const QDateTime &start, std::optional<qint64> factionId);
    void finishFetch(const QDateTime &start);
    void armPollTimer();

    KeyedRequests &m_session;
    ApiKeyStore &m_keys;
    const Clock &m_clock;
    QUrl m_apiBase;
    std::chrono::milliseconds m_requestTimeout{defaultRequestTimeout};

    QPointer<NetworkAvailability> m_availability;
    QTimer m_pollTimer;
    std::chrono::milliseconds m_interval{std::chrono::seconds(defaultRefreshInterval)};
    QDateTime m_nextPollAt;
    std::optional<int> m_pollWhenKeyArrives;

    int m_inFlight = 0;
    // User requests now out (two only when the key changed meanwhile), and when the newest
    // went out with which key.
    int m_userRequestsOut = 0;
    QString m_lastRequestKey;
    QDateTime m_lastRequestAt;
    quint64 m_attempts = 0;
    bool m_fetchWaitsForStore = false;
    // The last refresh found no key; the next key to arrive is fetched with at once.
    bool m_awaitingKey = false;
    // Each user request is numbered. A reply never replaces one applied from a newer request,
    // and a failure never replaces the outcome of a newer request.
    quint64 m_nextSequence = 1;
    quint64 m_newestSettled = 0;
    quint64 m_newestApplied = 0;
    // Replies are parsed here rather than in the global pool, whose thread the raster engine
    // borrows for painting: a long parse must never hold up a paint.
    QThreadPool m_parsePool;
    QTimer m_settleTimer;
    ReturnFreedMemory m_returnFreedMemory;
    Delay m_loadingDelay;
};

} // namespace quillmere
