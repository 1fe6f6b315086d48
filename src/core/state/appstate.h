#pragma once

#include "core/model/accountdetails.h"
#include "core/model/appfeedbackstate.h"
#include "core/model/githubrelease.h"
#include "core/model/notificationrule.h"
#include "core/model/tornresponse.h"
#include "core/model/travelnotificationsetting.h"
#include "core/model/watchlistitem.h"
#include "core/state/appservices.h"
#include "core/state/changedetector.h"
#include "core/state/menubarlabel.h"
#include "core/state/refreshcycle.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <memory>
#include <optional>

namespace quillmere {

struct AppParts;
class TimedAlerts;

// The one observable state container. Lives on the main thread; every screen reads it and every
// user action ends in one of its operations. It orchestrates the parts it is given and hands out
// none of them.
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
    Q_PROPERTY(int apiRequestsLastMinute READ apiRequestsLastMinute)
public:
    // The release feed is asked at most this often; appearances in between show the answer
    // already known.
    static constexpr std::chrono::hours releaseCheckInterval{6};

    AppState(const AppServices &services, AppParts &parts, QObject *parent = nullptr);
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
    // What kind of failure errorMsg describes; absent exactly when errorMsg is.
    std::optional<RefreshErrorKind> errorKind() const { return m_errorKind; }
    bool isLoading() const;
    const QList<NotificationRule> &notificationRules() const;
    const QList<TravelNotificationSetting> &travelNotificationSettings() const;
    const std::optional<MoneyData> &moneyData() const { return m_moneyData; }
    const std::optional<BattleStats> &battleStats() const { return m_battleStats; }
    const std::optional<QList<AttackResult>> &recentAttacks() const { return m_recentAttacks; }
    const std::optional<FactionData> &factionData() const { return m_factionData; }
    // The last reply said the player is in no faction; factionData is then absent.
    bool isOutsideFaction() const { return m_outsideFaction; }
    // When the faction reply now shown arrived; its chain timeout counts from here.
    QDateTime factionFetchTime() const { return m_factionFetchTime; }
    const QList<WatchlistItem> &watchlistItems() const;
    const std::optional<GitHubRelease> &updateAvailable() const { return m_updateAvailable; }
    std::optional<AppFeedbackState> feedbackState() const;
    bool showFeedbackPrompt() const;
    QDateTime lastFetchTime() const { return m_lastFetchTime; }
    qint64 travelSecondsRemaining() const;
    // The tray item's content, derived once every field of an outcome is in place.
    const MenuBarContent &menuBarContent() const { return m_menuBar; }
    // Game API requests of the refresh cycle during the last minute.
    int apiRequestsLastMinute() const;

    // --- operations ---
    // Stores the key the user chose and connects with it: exactly one fetch, and polling from
    // then on, whatever the key store was doing meanwhile.
    void connectWithKey(const QString &key);
    void startPolling();
    // Polls from launch on whenever a key is known, now or once one arrives, so notifications
    // and the tray label work without the panel ever being opened.
    void startPollingAtLaunch();
    void fetchData();
    void refreshNow() { fetchData(); }
    void updateTravelNotificationSetting(const TravelNotificationSetting &setting);
    void scheduleTravelNotifications(const Travel &travel);
    // Asks the release feed unless it was asked within releaseCheckInterval.
    void checkForAppUpdates();
    bool isPolling() const;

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
    // Every applied faction reply, also one equal to the last.
    void factionFetchTimeChanged();
    void watchlistItemsChanged();
    void updateAvailableChanged();
    void feedbackStateChanged();
    void showFeedbackPromptChanged();
    void lastFetchTimeChanged();
    void travelSecondsRemainingChanged();
    void menuBarContentChanged();
    // Once per applied reply, after every field changed.
    void stateChanged();
    // A refresh ended (applied, failed or dropped); for diagnostics and the command line.
    void refreshFinished();

private:
    void applyFailure(const RefreshError &error);
    void applyReply(const AppliedReply &reply);
    void applyFaction(const FactionData &faction);
    void applyOutsideFaction();
    void checkNotifications(const TornResponse &newData, const QDateTime &receivedAt);
    // Schedules what the last reply lets us know ahead, such as the bank term's end.
    void planAlerts();
    void updateMenuBarContent();
    void restartPollingForNewInterval();

    void setErrorMsg(const std::optional<RefreshError> &error);
    void setData(std::optional<TornResponse> data);
    void setLastUpdated(const QDateTime &when);
    void setLastFetchTime(const QDateTime &when);
    void applyAccountDetails(const AccountDetails &details);

    AppServices m_services;

    std::optional<TornResponse> m_data;
    QDateTime m_lastUpdated;
    std::optional<QString> m_errorMsg;
    std::optional<RefreshErrorKind> m_errorKind;
    std::optional<MoneyData> m_moneyData;
    std::optional<BattleStats> m_battleStats;
    std::optional<QList<AttackResult>> m_recentAttacks;
    Refills m_refills;
    std::optional<FactionData> m_factionData;
    bool m_outsideFaction = false;
    QDateTime m_factionFetchTime;
    std::optional<GitHubRelease> m_updateAvailable;
    QDateTime m_lastFetchTime;
    QDateTime m_lastReleaseCheck;
    MenuBarContent m_menuBar;
    // A new interval is waiting to restart polling on the next turn of the event loop.
    bool m_intervalRestartPending = false;

    AppParts &m_parts;

    ChangeSnapshots m_previous;
    std::unique_ptr<TimedAlerts> m_timedAlerts;
    // When the reply the planned alerts count from arrived.
    QDateTime m_planReceivedAt;
};

} // namespace quillmere
