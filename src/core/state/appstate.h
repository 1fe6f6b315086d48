#pragma once

#include "core/model/accountdetails.h"
#include "core/model/appfeedbackstate.h"
#include "core/model/githubrelease.h"
#include "core/model/notificationrule.h"
#include "core/model/tornresponse.h"
#include "core/model/travelnotificationsetting.h"
#include "core/model/watchlistitem.h"
#include "core/settings/appconfig.h"
#include "core/state/changedetector.h"
#include "core/state/replyprocessor.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <optional>

namespace quillmere {

class ApiKeyStore;
class Clock;
class FeedbackPrompt;
class LoginItem;
class NetworkSession;
class Notifier;
class SettingsStore;
class ShortcutsManager;
class SoundPlayer;
class TravelCountdown;
class UpdateManager;
class UrlOpener;
class Watchlist;
struct NetworkResult;

// Everything the state object is built around. The composition root makes each service once.
struct AppServices {
    NetworkSession &session;
    const Clock &clock;
    SettingsStore &settings;
    ApiKeyStore &apiKeys;
    Notifier &notifier;
    SoundPlayer &sound;
    UrlOpener &urlOpener;
    LoginItem &launchAtLogin;
    AppConfig config;
};

// The one observable state container. Lives on the main thread; every screen reads it and every
// user action ends in one of its operations.
class AppState final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppState)
    Q_PROPERTY(bool hasApiKey READ hasApiKey NOTIFY apiKeyChanged)
    Q_PROPERTY(int refreshInterval READ refreshInterval NOTIFY refreshIntervalChanged)
    Q_PROPERTY(QDateTime lastUpdated READ lastUpdated NOTIFY lastUpdatedChanged)
    Q_PROPERTY(QString errorMsg READ errorText NOTIFY errorMsgChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QDateTime lastFetchTime READ lastFetchTime NOTIFY lastFetchTimeChanged)
    Q_PROPERTY(qint64 travelSecondsRemaining READ travelSecondsRemaining NOTIFY
                   travelSecondsRemainingChanged)
    Q_PROPERTY(bool showFeedbackPrompt READ showFeedbackPrompt NOTIFY showFeedbackPromptChanged)
public:
    explicit AppState(const AppServices &services, QObject *parent = nullptr);
    ~AppState() override;

    // --- published fields ---
    QString apiKey() const;
    bool hasApiKey() const { return !apiKey().isEmpty(); }
    int refreshInterval() const;
    QString appearanceMode() const;
    const std::optional<TornResponse> &data() const { return m_data; }
    // Absent (invalid QDateTime) until a reply was applied or found unreadable.
    QDateTime lastUpdated() const { return m_lastUpdated; }
    const std::optional<QString> &errorMsg() const { return m_errorMsg; }
    QString errorText() const { return m_errorMsg.value_or(QString()); }
    bool isLoading() const { return m_inFlight > 0; }
    const QList<NotificationRule> &notificationRules() const { return m_notificationRules; }
    const QList<TravelNotificationSetting> &travelNotificationSettings() const {
        return m_travelNotificationSettings;
    }
    const std::optional<MoneyData> &moneyData() const { return m_moneyData; }
    const std::optional<BattleStats> &battleStats() const { return m_battleStats; }
    const std::optional<QList<AttackResult>> &recentAttacks() const { return m_recentAttacks; }
    const std::optional<FactionData> &factionData() const { return m_factionData; }
    const QList<WatchlistItem> &watchlistItems() const;
    const std::optional<GitHubRelease> &updateAvailable() const { return m_updateAvailable; }
    std::optional<AppFeedbackState> feedbackState() const;
    bool showFeedbackPrompt() const;
    QDateTime lastFetchTime() const { return m_lastFetchTime; }
    qint64 travelSecondsRemaining() const;

    LoginItem &launchAtLogin() const { return m_services.launchAtLogin; }
    ShortcutsManager &shortcutsManager() const { return *m_shortcuts; }
    Watchlist &watchlist() const { return *m_watchlist; }
    UrlOpener &urlOpener() const { return m_services.urlOpener; }
    const AppConfig &config() const { return m_services.config; }
    const Clock &clock() const { return m_services.clock; }
    SettingsStore &settings() const { return m_services.settings; }

    // Per-request timeout of every game API request (60 s unless tests shorten it).
    void setRequestTimeout(std::chrono::milliseconds timeout);

    // --- operations ---
    void setApiKey(const QString &key);
    void startPolling();
    void fetchData();
    void refreshNow() { fetchData(); }
    void updateTravelNotificationSetting(const TravelNotificationSetting &setting);
    void scheduleTravelNotifications(const Travel &travel);
    void checkForAppUpdates();
    void addToWatchlist(qint64 itemId, const QString &name);
    void removeFromWatchlist(qint64 itemId);
    void refreshWatchlistPrices();
    void feedbackRespondedPositive();
    void feedbackRespondedNegative();
    void feedbackDismissed();
    bool isPolling() const { return m_pollTimer.isActive(); }

Q_SIGNALS:
    void apiKeyChanged();
    void refreshIntervalChanged();
    void dataChanged();
    void lastUpdatedChanged();
    void errorMsgChanged();
    void isLoadingChanged();
    void notificationRulesChanged();
    void travelNotificationSettingsChanged();
    void moneyDataChanged();
    void battleStatsChanged();
    void recentAttacksChanged();
    void factionDataChanged();
    void watchlistItemsChanged();
    void updateAvailableChanged();
    void feedbackStateChanged();
    void showFeedbackPromptChanged();
    void lastFetchTimeChanged();
    void travelSecondsRemainingChanged();
    // Once per applied reply, after every field changed.
    void stateChanged();
    // A refresh ended (applied, failed or dropped); for diagnostics and the command line.
    void refreshFinished();

private:
    void loadNotificationRules();
    void saveNotificationRules();
    void loadTravelNotificationSettings();
    void saveTravelNotificationSettings();

    void sendUserRequest(const QString &key);
    void handleUserReply(const NetworkResult &result, quint64 sequence, const QDateTime &start);
    void applyParsedReply(const ParsedReply &parsed, quint64 sequence, const QDateTime &receivedAt);
    void reportAPIError(const TornAPIErrorInfo &apiError, quint64 sequence);
    // True (and logged) when a newer request has already settled the state; otherwise this
    // request becomes the newest that did.
    bool isOvertaken(quint64 sequence);
    void checkNotifications(const TornResponse &newData, const QDateTime &receivedAt);
    void fetchFactionThenFinish(const QDateTime &start);
    void finishFetch(const QDateTime &start);

    void setErrorMsg(const std::optional<QString> &message);
    void setData(std::optional<TornResponse> data);
    void setLastUpdated(const QDateTime &when);
    void setLastFetchTime(const QDateTime &when);
    void applyAccountDetails(const AccountDetails &details);

    AppServices m_services;
    std::chrono::milliseconds m_requestTimeout{std::chrono::seconds(60)};

    std::optional<TornResponse> m_data;
    QDateTime m_lastUpdated;
    std::optional<QString> m_errorMsg;
    int m_inFlight = 0;
    QList<NotificationRule> m_notificationRules;
    QList<TravelNotificationSetting> m_travelNotificationSettings;
    std::optional<MoneyData> m_moneyData;
    std::optional<BattleStats> m_battleStats;
    std::optional<QList<AttackResult>> m_recentAttacks;
    std::optional<FactionData> m_factionData;
    std::optional<GitHubRelease> m_updateAvailable;
    QDateTime m_lastFetchTime;

    ShortcutsManager *m_shortcuts = nullptr;
    UpdateManager *m_updateManager = nullptr;
    Watchlist *m_watchlist = nullptr;
    FeedbackPrompt *m_feedback = nullptr;
    TravelCountdown *m_travelCountdown = nullptr;

    ChangeSnapshots m_previous;
    QTimer m_pollTimer;
    // Each user request is numbered; the outcome of a request older than the newest one that
    // already settled the state is dropped, so an overtaken request can never roll it back.
    quint64 m_nextSequence = 1;
    quint64 m_newestSettledSequence = 0;
    bool m_fetchQueuedForKey = false;
    bool m_settingKey = false;
};

} // namespace quillmere
