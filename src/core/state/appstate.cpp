#include "core/state/appstate.h"

#include "core/api/tornapi.h"
#include "core/services/loginitem.h"
#include "core/services/networksession.h"
#include "core/services/notifier.h"
#include "core/services/soundplayer.h"
#include "core/services/urlopener.h"
#include "core/settings/apikeystore.h"
#include "core/settings/settingsstore.h"
#include "core/state/factionfetch.h"
#include "core/state/feedbackprompt.h"
#include "core/state/shortcutsmanager.h"
#include "core/state/travelalertplanner.h"
#include "core/state/travelcountdown.h"
#include "core/state/updatemanager.h"
#include "core/state/watchlist.h"
#include "core/util/clock.h"
#include "core/util/logging.h"

#include <QFutureWatcher>
#include <QScopedValueRollback>
#include <QtConcurrent/QtConcurrentRun>

namespace quillmere {

namespace {

constexpr std::chrono::milliseconds minimumLoadingTime{500};

QString orNil(const std::optional<QString> &text) {
    return text.value_or(QStringLiteral("nil"));
}

} // namespace

AppState::AppState(const AppServices &services, QObject *parent)
    : QObject(parent)
    , m_services(services)
    , m_lastFetchTime(services.clock.now()) {
    m_shortcuts = new ShortcutsManager(m_services.settings, m_services.urlOpener,
                                       m_services.config.gameSiteBase, this);
    m_updateManager = new UpdateManager(m_services.session, m_services.config, {}, this);
    m_watchlist = new Watchlist(m_services.session, m_services.clock, m_services.settings,
                                m_services.apiKeys, m_services.config, this);
    m_feedback = new FeedbackPrompt(m_services.clock, m_services.settings, m_services.urlOpener,
                                    m_services.config.gameSiteBase, this);
    m_travelCountdown = new TravelCountdown(m_services.clock, this);

    m_pollTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_pollTimer, &QTimer::timeout, this, &AppState::fetchData);

    connect(&m_services.apiKeys, &ApiKeyStore::apiKeyChanged, this, [this] {
        Q_EMIT apiKeyChanged();
        // A keyring that answered only after we gave up on it: fetch now rather than leave
        // "API Key required" up until the next tick. A key the user saves is fetched by the
        // caller.
        if (!m_settingKey && hasApiKey() && m_errorMsg == QStringLiteral("API Key required"))
            fetchData();
    });
    connect(&m_services.settings, &SettingsStore::refreshIntervalChanged, this,
            &AppState::refreshIntervalChanged);
    connect(m_watchlist, &Watchlist::itemsChanged, this, &AppState::watchlistItemsChanged);
    connect(m_feedback, &FeedbackPrompt::feedbackStateChanged, this,
            &AppState::feedbackStateChanged);
    connect(m_feedback, &FeedbackPrompt::showFeedbackPromptChanged, this,
            &AppState::showFeedbackPromptChanged);
    connect(m_travelCountdown, &TravelCountdown::secondsRemainingUpdated, this,
            &AppState::travelSecondsRemainingChanged);

    loadNotificationRules();
    loadTravelNotificationSettings();
    m_watchlist->loadWatchlist();
    m_feedback->loadFeedbackState();
}

AppState::~AppState() = default;

QString AppState::apiKey() const {
    return m_services.apiKeys.apiKey();
}

int AppState::refreshInterval() const {
    return m_services.settings.refreshInterval();
}

QString AppState::appearanceMode() const {
    return m_services.settings.appearanceMode();
}

const QList<WatchlistItem> &AppState::watchlistItems() const {
    return m_watchlist->items();
}

std::optional<AppFeedbackState> AppState::feedbackState() const {
    return m_feedback->feedbackState();
}

bool AppState::showFeedbackPrompt() const {
    return m_feedback->showFeedbackPrompt();
}

qint64 AppState::travelSecondsRemaining() const {
    return m_travelCountdown->secondsRemaining();
}

void AppState::setApiKey(const QString &key) {
    const QScopedValueRollback settingKey(m_settingKey, true);
    m_services.apiKeys.setApiKey(key);
}

// --- stored lists ---

void AppState::loadNotificationRules() {
    const auto stored = m_services.settings.document(keys::notificationRules);
    if (stored) {
        if (auto decoded = decodeNotificationRuleList(*stored)) {
            m_notificationRules = *decoded;
            Q_EMIT notificationRulesChanged();
            return;
        }
    }
    m_notificationRules = NotificationRule::defaults();
    saveNotificationRules();
    Q_EMIT notificationRulesChanged();
}

void AppState::saveNotificationRules() {
    m_services.settings.setDocument(keys::notificationRules,
                                    encodeNotificationRuleList(m_notificationRules));
}

void AppState::loadTravelNotificationSettings() {
    const auto stored = m_services.settings.document(keys::travelNotificationSettings);
    if (stored) {
        if (auto decoded = decodeTravelNotificationSettingList(*stored)) {
            m_travelNotificationSettings = *decoded;
            Q_EMIT travelNotificationSettingsChanged();
            return;
        }
    }
    m_travelNotificationSettings = TravelNotificationSetting::defaults();
    saveTravelNotificationSettings();
    Q_EMIT travelNotificationSettingsChanged();
}

void AppState::saveTravelNotificationSettings() {
    m_services.settings.setDocument(
        keys::travelNotificationSettings,
        encodeTravelNotificationSettingList(m_travelNotificationSettings));
}

// --- refresh cycle ---

void AppState::startPolling() {
    m_pollTimer.stop();
    fetchData();
    m_pollTimer.start(std::chrono::seconds(std::max(1, refreshInterval())));
}

void AppState::fetchData() {
    // A stored key arrives asynchronously from the keyring; the first fetch waits for it (the
    // key store gives up after a few seconds) instead of showing "API Key required" for a moment.
    if (!m_services.apiKeys.isReady()) {
        if (!m_fetchQueuedForKey) {
            m_fetchQueuedForKey = true;
            m_services.apiKeys.whenReady(this, [this] {
                m_fetchQueuedForKey = false;
                fetchData();
            });
        }
        return;
    }
    const QString key = apiKey();
    if (key.isEmpty()) {
        setErrorMsg(QStringLiteral("API Key required"));
        qCCritical(lcAppState, "Fetch aborted: API Key required");
        Q_EMIT refreshFinished();
        return;
    }
    sendUserRequest(key);
}

void AppState::sendUserRequest(const QString &key) {
    const auto url = TornAPI::url(m_services.config.apiBase, key);
    if (!url) {
        setErrorMsg(QStringLiteral("Invalid URL"));
        qCCritical(lcAppState, "Fetch aborted: Invalid URL");
        Q_EMIT refreshFinished();
        return;
    }
    ++m_inFlight;
    if (m_inFlight == 1)
        Q_EMIT isLoadingChanged();
    setErrorMsg(std::nullopt);
    qCInfo(lcAppState, "Starting data fetch from: %s...",
           qUtf8Printable(TornAPI::loggableAddress(*url)));

    const quint64 sequence = m_nextSequence++;
    const QDateTime start = m_services.clock.now();
    NetworkRequest request;
    request.url = *url;
    request.timeout = m_requestTimeout;
    m_services.session.get(request, this, [this, sequence, start](const NetworkResult &result) {
        handleUserReply(result, sequence, start);
    });
}

void AppState::handleUserReply(const NetworkResult &result, quint64 sequence,
                               const QDateTime &start) {
    // A failure of a request that a newer one has already answered says nothing about now.
    const bool failed = !result.ok || !result.httpStatus || *result.httpStatus != 200;
    if (failed && isOvertaken(sequence)) {
        finishFetch(start);
        return;
    }
    if (!result.ok || !result.httpStatus) {
        const QString description =
            result.ok ? QStringLiteral("The server did not send an HTTP response.")
                      : result.errorDescription;
        setErrorMsg(QStringLiteral("Network error: ") + description);
        qCCritical(lcAppState, "Network error: %s", qUtf8Printable(description));
        finishFetch(start);
        return;
    }
    const int status = *result.httpStatus;
    qCInfo(lcAppState, "HTTP response: %d", status);

    if (status == 403 || status == 404) {
        setErrorMsg(QStringLiteral("Invalid API Key"));
        setData(std::nullopt);
        qCCritical(lcAppState, "HTTP %d: Invalid API Key", status);
        finishFetch(start);
        return;
    }
    if (status != 200) {
        setErrorMsg(QStringLiteral("HTTP Error: ") + QString::number(status));
        qCCritical(lcAppState, "HTTP Error: %d", status);
        finishFetch(start);
        return;
    }

    const QDateTime receivedAt = m_services.clock.now();
    auto *watcher = new QFutureWatcher<ParsedReply>(this);
    connect(watcher, &QFutureWatcher<ParsedReply>::finished, this,
            [this, watcher, sequence, start, receivedAt] {
                watcher->deleteLater();
                const ParsedReply parsed = watcher->result();
                if (parsed.excerpt)
                    qCInfo(lcAppState, "Raw API response: %s", qUtf8Printable(*parsed.excerpt));
                if (parsed.apiError) {
                    reportAPIError(*parsed.apiError, sequence);
                    finishFetch(start);
                    return;
                }
                applyParsedReply(parsed, sequence, receivedAt);
                fetchFactionThenFinish(start);
            });
    const bool withExcerpt = lcAppState().isInfoEnabled();
    watcher->setFuture(QtConcurrent::run(processUserReply, result.body, withExcerpt));
}

void AppState::reportAPIError(const TornAPIErrorInfo &apiError, quint64 sequence) {
    qCCritical(lcAppState, "Torn API error code %lld: %s", static_cast<long long>(apiError.code),
               qUtf8Printable(apiError.message));
    if (isOvertaken(sequence))
        return;
    const QString message = QStringLiteral("API Error: ") + apiError.message;
    setErrorMsg(message);
    qCCritical(lcAppState, "Torn API error: %s", qUtf8Printable(message));
}

bool AppState::isOvertaken(quint64 sequence) {
    if (sequence < m_newestSettledSequence) {
        qCDebug(lcAppState, "Dropped a reply overtaken by a newer one");
        return true;
    }
    m_newestSettledSequence = sequence;
    return false;
}

void AppState::applyParsedReply(const ParsedReply &parsed, quint64 sequence,
                                const QDateTime &receivedAt) {
    if (isOvertaken(sequence))
        return;
    if (!parsed.response) {
        const QString error = parsed.error.value_or(QStringLiteral("Failed to decode user data"));
        setErrorMsg(error);
        qCCritical(lcAppState, "Parse error: %s", qUtf8Printable(error));
        setLastUpdated(m_services.clock.now());
        return;
    }
    const TornResponse &response = *parsed.response;
    const qint64 lifeCurrent = response.life ? response.life->current : -1;
    const qint64 lifeMaximum = response.life ? response.life->maximum : -1;
    qCInfo(lcAppState, "Parsed data - Name: %s, Life: %lld/%lld",
           qUtf8Printable(orNil(response.name)), static_cast<long long>(lifeCurrent),
           static_cast<long long>(lifeMaximum));
    qCInfo(lcAppState, "Status: %s, State: %s",
           qUtf8Printable(orNil(response.status ? response.status->description : std::nullopt)),
           qUtf8Printable(orNil(response.status ? response.status->state : std::nullopt)));
    if (response.events)
        qCInfo(lcAppState, "Events count: %lld", static_cast<long long>(response.events->size()));

    checkNotifications(response, receivedAt);
    setData(response);
    m_previous = snapshotsOf(response);
    applyAccountDetails(parsed.details);

    setLastUpdated(m_services.clock.now());
    setLastFetchTime(m_services.clock.now());
    setErrorMsg(std::nullopt);

    m_travelCountdown->manage(m_data->travel, m_lastFetchTime);
    m_feedback->checkFeedbackPrompt();

    Q_EMIT stateChanged();
    qCInfo(lcAppState, "UI update triggered, lastUpdated: %s",
           qUtf8Printable(m_lastUpdated.toString(Qt::ISODate)));
}

void AppState::fetchFactionThenFinish(const QDateTime &start) {
    const auto url = TornAPI::factionURL(m_services.config.apiBase, apiKey());
    fetchFactionData(m_services.session, url, m_requestTimeout, this,
                     [this, start](std::optional<FactionData> faction) {
                         if (faction && m_factionData != faction) {
                             m_factionData = std::move(faction);
                             Q_EMIT factionDataChanged();
                         }
                         qCInfo(lcAppState, "Data fetch completed successfully");
                         finishFetch(start);
                     });
}

void AppState::finishFetch(const QDateTime &start) {
    Q_EMIT refreshFinished();
    // The spinner stays up for at least half a second so a fast reply does not flicker.
    const qint64 elapsed = start.msecsTo(m_services.clock.now());
    const qint64 remaining = std::max<qint64>(0, minimumLoadingTime.count() - elapsed);
    QTimer::singleShot(std::chrono::milliseconds(remaining), this, [this] {
        if (m_inFlight == 0)
            return;
        --m_inFlight;
        if (m_inFlight == 0)
            Q_EMIT isLoadingChanged();
    });
}

void AppState::applyAccountDetails(const AccountDetails &details) {
    if (details.money && m_moneyData != details.money) {
        m_moneyData = details.money;
        Q_EMIT moneyDataChanged();
    }
    if (details.stats && m_battleStats != details.stats) {
        m_battleStats = details.stats;
        Q_EMIT battleStatsChanged();
    }
    if (details.attacks && m_recentAttacks != details.attacks) {
        m_recentAttacks = details.attacks;
        Q_EMIT recentAttacksChanged();
    }
}

// --- change notifications and travel alerts ---

void AppState::checkNotifications(const TornResponse &newData, const QDateTime &receivedAt) {
    const auto actions =
        detectChanges(m_previous, newData, m_notificationRules, receivedAt, m_services.clock.now());
    for (const auto &action : actions) {
        if (const auto *post = std::get_if<PostNotification>(&action))
            m_services.notifier.send(post->title, post->body, post->type);
        else if (const auto *sound = std::get_if<PlaySound>(&action))
            m_services.sound.play(sound->sound);
        else if (std::holds_alternative<CancelTravelAlerts>(action))
            m_services.notifier.cancelTravelNotifications();
        else if (const auto *schedule = std::get_if<ScheduleTravelAlerts>(&action))
            scheduleTravelNotifications(schedule->travel);
    }
}

void AppState::scheduleTravelNotifications(const Travel &travel) {
    m_services.notifier.cancelTravelNotifications();
    const auto alerts =
        planTravelAlerts(travel, m_travelNotificationSettings, m_services.clock.now());
    for (const auto &alert : alerts) {
        m_services.notifier.scheduleNotification(alert.title, alert.body,
                                                 NotificationType::travelApproaching, alert.at,
                                                 alert.identifier);
    }
}

void AppState::updateTravelNotificationSetting(const TravelNotificationSetting &setting) {
    auto it = std::find_if(m_travelNotificationSettings.begin(), m_travelNotificationSettings.end(),
                           [&](const TravelNotificationSetting &s) { return s.id == setting.id; });
    if (it == m_travelNotificationSettings.end())
        return;
    *it = setting;
    saveTravelNotificationSettings();
    Q_EMIT travelNotificationSettingsChanged();
    if (m_data && m_data->travel && m_data->travel->isTraveling())
        scheduleTravelNotifications(*m_data->travel);
}

// --- release check, watchlist, feedback ---

void AppState::checkForAppUpdates() {
    const QString version = QStringLiteral(QUILLMERE_VERSION);
    if (version.isEmpty())
        return;
    QPointer<AppState> self(this);
    m_updateManager->checkForUpdates(version, [self](std::optional<GitHubRelease> release) {
        if (!self || !release)
            return;
        self->m_updateAvailable = std::move(release);
        Q_EMIT self->updateAvailableChanged();
    });
}

void AppState::addToWatchlist(qint64 itemId, const QString &name) {
    m_watchlist->addToWatchlist(itemId, name);
}

void AppState::removeFromWatchlist(qint64 itemId) {
    m_watchlist->removeFromWatchlist(itemId);
}

void AppState::refreshWatchlistPrices() {
    m_watchlist->refreshWatchlistPrices();
}

void AppState::setRequestTimeout(std::chrono::milliseconds timeout) {
    m_requestTimeout = timeout;
    m_watchlist->setRequestTimeout(timeout);
}

void AppState::feedbackRespondedPositive() {
    m_feedback->feedbackRespondedPositive();
}
void AppState::feedbackRespondedNegative() {
    m_feedback->feedbackRespondedNegative();
}
void AppState::feedbackDismissed() {
    m_feedback->feedbackDismissed();
}

// --- field setters ---

void AppState::setErrorMsg(const std::optional<QString> &message) {
    if (m_errorMsg == message)
        return;
    m_errorMsg = message;
    Q_EMIT errorMsgChanged();
}

void AppState::setData(std::optional<TornResponse> data) {
    if (m_data == data)
        return;
    m_data = std::move(data);
    // Without data there is no flight to count down.
    if (!m_data)
        m_travelCountdown->manage(std::nullopt, m_lastFetchTime);
    Q_EMIT dataChanged();
}

void AppState::setLastUpdated(const QDateTime &when) {
    m_lastUpdated = when;
    Q_EMIT lastUpdatedChanged();
}

void AppState::setLastFetchTime(const QDateTime &when) {
    m_lastFetchTime = when;
    Q_EMIT lastFetchTimeChanged();
}

} // namespace quillmere
