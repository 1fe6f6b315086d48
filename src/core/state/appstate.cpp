/*
 * Turns the outcomes of the refresh cycle into the state that screens read, and announces changes
 * by signal. An applied reply is first compared with the snapshots of the last one to find
 * notifications, then stored, then used to plan timed alerts, the travel countdown and the menu
 * bar content. A failure sets the error and, for a rejected key, also drops the data. Settings,
 * key, watchlist and feedback live in their own services and parts; their values are passed
 * through and their change signals relayed. AppParts cannot be copied, so the caller's object is
 * used directly and must outlive this one.
 */
#include "core/state/appstate.h"

#include "core/services/loginitem.h"
#include "core/services/notifier.h"
#include "core/services/soundplayer.h"
#include "core/services/urlopener.h"
#include "core/settings/alertswitch.h"
#include "core/settings/apikeystore.h"
#include "core/settings/settingsstore.h"
#include "core/state/appparts.h"
#include "core/state/feedbackprompt.h"
#include "core/state/heldalerts.h"
#include "core/state/leadwarnings.h"
#include "core/state/notificationsettings.h"
#include "core/state/pricealertrounds.h"
#include "core/state/refillreminders.h"
#include "core/state/replyalertplan.h"
#include "core/state/shortcutsmanager.h"
#include "core/state/snoozepolicy.h"
#include "core/state/timedalerts.h"
#include "core/state/travelalertplanner.h"
#include "core/state/travelcountdown.h"
#include "core/state/updatemanager.h"
#include "core/state/watchlist.h"
#include "core/util/buildinfo.h"
#include "core/util/clock.h"
#include "core/util/logging.h"

namespace quillmere {

// The signals are connected before the three loads at the end, so a change announced while loading
// is relayed too. The fetch time starts at the current time, which gives the travel countdown a
// valid instant before any reply has been applied.
AppState::AppState(const AppServices &services, AppParts &parts, QObject *parent)
    : QObject(parent)
    , m_services(services)
    , m_lastFetchTime(services.clock.now())
    , m_parts(parts) {
    RefreshCycle *refresh = &m_parts.refresh;
    NotificationSettings *alerts = &m_parts.alerts;
    FeedbackPrompt *feedback = &m_parts.feedback;
    m_timedAlerts = std::make_unique<TimedAlerts>(m_services.notifier);
    connect(refresh, &RefreshCycle::loadingChanged, this, &AppState::isLoadingChanged);
    // A new request removes the error of the round before it. The menu bar content is built from
    // the error as well, so it is refreshed in the same step.
    connect(refresh, &RefreshCycle::requestSent, this, [this] {
        setErrorMsg(std::nullopt);
        updateMenuBarContent();
    });
    connect(refresh, &RefreshCycle::failed, this, &AppState::applyFailure);
    connect(refresh, &RefreshCycle::replyReady, this, &AppState::applyReply);
    connect(refresh, &RefreshCycle::factionReady, this, &AppState::applyFaction);
    connect(refresh, &RefreshCycle::outsideFaction, this, &AppState::applyOutsideFaction);
    connect(refresh, &RefreshCycle::finished, this, &AppState::refreshFinished);

    connect(&m_services.apiKeys, &ApiKeyStore::apiKeyChanged, this, &AppState::apiKeyChanged);
    connect(&m_services.settings, &SettingsStore::refreshIntervalChanged, this, [this] {
        Q_EMIT refreshIntervalChanged();
        restartPollingForNewInterval();
    });
    connect(alerts, &NotificationSettings::notificationRulesChanged, this,
            &AppState::notificationRulesChanged);
    connect(alerts, &NotificationSettings::travelNotificationSettingsChanged, this,
            &AppState::travelNotificationSettingsChanged);
    connect(&m_parts.watchlist, &Watchlist::itemsChanged, this, &AppState::watchlistItemsChanged);
    connect(feedback, &FeedbackPrompt::feedbackStateChanged, this, &AppState::feedbackStateChanged);
    connect(feedback, &FeedbackPrompt::showFeedbackPromptChanged, this,
            &AppState::showFeedbackPromptChanged);
    connect(&m_parts.travelCountdown, &TravelCountdown::secondsRemainingUpdated, this, [this] {
        Q_EMIT travelSecondsRemainingChanged();
        updateMenuBarContent();
    });

    // A switched alert is withdrawn or planned as soon as its switch moves.
    connect(&m_services.settings, &SettingsStore::valueChanged, this, [this](const QString &key) {
        static const QStringList planned{keys::bankInvestmentAlerts,   keys::drugCooldownWarning,
                                         keys::medicalCooldownWarning, keys::boosterCooldownWarning,
                                         keys::releaseWarning,         keys::energyRefillAlerts,
                                         keys::nerveRefillAlerts};
        // m_planReceivedAt is invalid until a first reply has been applied, and without it the
        // planners have no instant to count from. Afterwards a moved switch replans from the last
        // reply, with no new request.
        if (planned.contains(key) && m_planReceivedAt.isValid())
            planAlerts();
    });

    alerts->load();
    m_parts.watchlist.loadWatchlist();
    feedback->loadFeedbackState();
    // Set directly, since updateMenuBarContent would also emit a change signal. The 0 stands for
    // no flight time left, as no reply has been applied yet.
    m_menuBar = quillmere::menuBarContent(m_data, m_errorMsg, 0);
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

bool AppState::isLoading() const {
    return m_parts.refresh.isLoading();
}

bool AppState::isPolling() const {
    return m_parts.refresh.isPolling();
}

const QList<NotificationRule> &AppState::notificationRules() const {
    return m_parts.alerts.notificationRules();
}

const QList<TravelNotificationSetting> &AppState::travelNotificationSettings() const {
    return m_parts.alerts.travelNotificationSettings();
}

const QList<WatchlistItem> &AppState::watchlistItems() const {
    return m_parts.watchlist.items();
}

std::optional<AppFeedbackState> AppState::feedbackState() const {
    return m_parts.feedback.feedbackState();
}

bool AppState::showFeedbackPrompt() const {
    return m_parts.feedback.showFeedbackPrompt();
}

qint64 AppState::travelSecondsRemaining() const {
    return m_parts.travelCountdown.secondsRemaining();
}

int AppState::apiRequestsLastMinute() const {
    return m_parts.refresh.requestsLastMinute();
}

// --- polling ---

void AppState::connectWithKey(const QString &key) {
    // Storing the key may already start a fetch: the store becomes ready (a fetch was waiting
    // for it), or the new key ends a wait for one. Otherwise connecting is ours to do.
    const quint64 before = m_parts.refresh.attempts();
    m_services.apiKeys.setApiKey(key);
    // If the count stays at 4 while the key is stored, no fetch has begun and polling starts here.
    // If it goes from 4 to 5, a fetch is already under way, so polling is only kept going at the
    // current interval and no second fetch is asked for.
    if (m_parts.refresh.attempts() == before)
        startPolling();
    else
        m_parts.refresh.keepPolling(refreshInterval());
}

void AppState::startPolling() {
    m_intervalRestartPending = false;
    m_parts.refresh.startPolling(refreshInterval());
}

void AppState::restartPollingForNewInterval() {
    // On the next turn of the event loop, so the new period applies with a fetch now; a restart
    // asked for meanwhile already uses it.
    m_intervalRestartPending = true;
    // Two changes in one turn, say from 30 to 60 and then to 90 seconds, queue two calls. The
    // first starts polling at 90 and clears the flag, so the second does nothing. With this object
    // as the context, Qt drops a queued call if the object is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_intervalRestartPending)
                startPolling();
        },
        Qt::QueuedConnection);
}

void AppState::startPollingAtLaunch() {
    m_parts.refresh.startPollingWhenKeyKnown(refreshInterval());
}

void AppState::fetchData() {
    m_parts.refresh.fetch();
}

// --- outcomes of the refresh cycle ---

void AppState::applyFailure(const RefreshError &error) {
    // The last data stays on display beside the error, except after a rejected key. The error is
    // set before the menu bar content is rebuilt at the end, which reads both.
    setErrorMsg(error);
    switch (error.kind) {
    case RefreshErrorKind::invalidKey:
        setData(std::nullopt);
        break;
    // A reply that could not be used still moves m_lastUpdated. m_lastFetchTime stays as it is,
    // because it belongs to the last applied reply, the one the displayed data came from.
    case RefreshErrorKind::unreadableReply:
    case RefreshErrorKind::undecodableReply:
        // Something arrived, even if it could not be read.
        setLastUpdated(m_services.clock.now());
        break;
    case RefreshErrorKind::keyRequired:
    case RefreshErrorKind::invalidUrl:
    case RefreshErrorKind::httpError:
    case RefreshErrorKind::apiError:
    case RefreshErrorKind::tooManyRequests:
    case RefreshErrorKind::networkError:
        break;
    }
    updateMenuBarContent();
}

void AppState::applyReply(const AppliedReply &reply) {
    const TornResponse &response = reply.response;
    // Must run before m_previous is replaced below. Changes and lapsed snoozes are found by
    // comparing the new reply with the last one's snapshots; in the other order the reply would be
    // compared with itself.
    checkNotifications(response, reply.receivedAt);
    setData(response);
    m_previous = snapshotsOf(response);
    // Comes before planAlerts, which reads the money data for the bank alert and the refills for
    // the reminders. Called later, the plan would be made from the previous reply's details.
    applyAccountDetails(reply.details);
    m_planReceivedAt = reply.receivedAt;
    planAlerts();

    setLastUpdated(m_services.clock.now());
    setLastFetchTime(m_services.clock.now());
    if (reply.clearsError)
        setErrorMsg(std::nullopt);

    // setData has stored this reply above, so m_data holds a value here. The fetch time must
    // already be updated, because the countdown is given it together with the new travel data.
    m_parts.travelCountdown.manage(m_data->travel, m_lastFetchTime);
    m_parts.feedback.checkFeedbackPrompt();

    updateMenuBarContent();
    // Emitted for every applied reply, even one equal to the last, and only after the fields above
    // are set, so a listener sees them in agreement.
    Q_EMIT stateChanged();
    qCInfo(lcRefresh, "UI update triggered, lastUpdated: %s",
           qUtf8Printable(m_lastUpdated.toString(Qt::ISODate)));
}

void AppState::applyFaction(const FactionData &faction) {
    // The game's answer for a player who has left: an empty faction numbered 0.
    if (faction.factionId == 0) {
        applyOutsideFaction();
        return;
    }
    // factionData is absent while outside, so the change below is published.
    m_outsideFaction = false;
    // The chain countdown runs from this instant, so even an unchanged reply restarts it.
    m_factionFetchTime = m_services.clock.now();
    // An equal faction is not announced again; the fetch time signal below is still sent.
    if (m_factionData != faction) {
        m_factionData = faction;
        Q_EMIT factionDataChanged();
    }
    Q_EMIT factionFetchTimeChanged();
}

void AppState::applyOutsideFaction() {
    // The flag decides, not the empty m_factionData: a first report of being outside is announced
    // even if no faction was ever stored, while repeats stay silent.
    if (m_outsideFaction)
        return;
    m_outsideFaction = true;
    m_factionData.reset();
    Q_EMIT factionDataChanged();
}

void AppState::updateMenuBarContent() {
    MenuBarContent content =
        quillmere::menuBarContent(m_data, m_errorMsg, m_parts.travelCountdown.secondsRemaining());
    // This runs on every countdown update as well as on replies and errors, so content that comes
    // out the same is not announced.
    if (content == m_menuBar)
        return;
    m_menuBar = std::move(content);
    Q_EMIT menuBarContentChanged();
}

void AppState::applyAccountDetails(const AccountDetails &details) {
    // A detail absent from the reply leaves the stored value alone, so a partial reply does not
    // blank what is already shown.
    if (details.money && m_moneyData != details.money) {
        m_moneyData = details.money;
        Q_EMIT moneyDataChanged();
    }
    if (details.stats && m_battleStats != details.stats) {
        m_battleStats = details.stats;
        Q_EMIT battleStatsChanged();
    }
    // Taken over as it comes, with no comparison and no signal. Its reader here is planAlerts,
    // which applyReply calls afterwards.
    m_refills = details.refills;
    if (details.attacks && m_recentAttacks != details.attacks) {
        m_recentAttacks = details.attacks;
        Q_EMIT recentAttacksChanged();
    }
}

// --- change notifications and travel alerts ---

void AppState::checkNotifications(const TornResponse &newData, const QDateTime &receivedAt) {
    const auto actions = detectChanges(m_previous, newData, m_parts.alerts.notificationRules(),
                                       receivedAt, m_services.clock.now());
    // The notifier holds notifications through quiet hours; a rule's own sound keeps quiet too.
    const bool quiet = isQuietAt(quietHoursFrom(m_services.settings), m_services.clock.now(),
                                 QTimeZone::systemTimeZone());
    // The actions are carried out in list order. A cancel followed by a schedule leaves the new
    // travel alerts standing; the reverse would remove them.
    for (const auto &action : actions) {
        if (const auto *post = std::get_if<PostNotification>(&action)) {
            if (alertAllowed(m_services.settings, post->type))
                m_services.notifier.send(post->title, post->body, post->type);
        } else if (const auto *sound = std::get_if<PlaySound>(&action)) {
            if (!quiet)
                m_services.sound.play(sound->sound);
        } else if (std::holds_alternative<CancelTravelAlerts>(action))
            m_services.notifier.cancelTravelNotifications(m_parts.alerts.travelAlertIdentifiers());
        else if (const auto *schedule = std::get_if<ScheduleTravelAlerts>(&action))
            scheduleTravelNotifications(schedule->travel);
    }
    // A snoozed bar or cooldown notification does not come back once its reason is gone.
    if (const QStringList lapsed =
            lapsedSnoozes(m_previous, newData, m_parts.alerts.notificationRules());
        !lapsed.isEmpty())
        m_services.notifier.withdrawNotifications(lapsed);
}

void AppState::planAlerts() {
    // Remaining times in a reply were true when it was received, so the planners get that instant
    // as well as the present. If a reply received at 12:00 says 600 seconds remain, the end is
    // 12:10 even when a switch is moved at 12:05; counting from then would give 12:15.
    const QDateTime now = m_services.clock.now();
    QList<TimedAlert> wanted;
    if (alertAllowed(m_services.settings, NotificationType::bankInvestmentReady)) {
        if (auto bank = planBankInvestmentAlert(m_moneyData, m_planReceivedAt, now))
            wanted.append(*bank);
    }
    if (m_data) {
        const SettingsStore &settings = m_services.settings;
        // The values are matched by position and all are plain ints, so a swapped pair would still
        // compile and give one warning another's lead.
        const LeadWarningSettings leads{settings.number(keys::drugCooldownWarning),
                                        settings.number(keys::medicalCooldownWarning),
                                        settings.number(keys::boosterCooldownWarning),
                                        settings.number(keys::releaseWarning)};
        wanted.append(planLeadWarnings(*m_data, leads, m_planReceivedAt, now));
    }
    const RefillReminderSettings refills{
        alertAllowed(m_services.settings, NotificationType::energyRefillUnused),
        alertAllowed(m_services.settings, NotificationType::nerveRefillUnused)};
    wanted.append(planRefillReminders(m_refills, refills, now));
    // The first list names every alert this method may plan, wanted or not. That is how one that
    // is switched off or no longer due can be withdrawn; a new kind of timed alert needs its
    // identifiers added here too.
    m_timedAlerts->apply(QStringList{bankInvestmentIdentifier} + leadWarningIdentifiers() +
                             refillReminderIdentifiers(),
                         wanted);
}

void AppState::scheduleTravelNotifications(const Travel &travel) {
    // Cancelling first matters when the new plan is shorter: if three alerts were scheduled and
    // two are planned now, the third would otherwise stay scheduled.
    m_services.notifier.cancelTravelNotifications(m_parts.alerts.travelAlertIdentifiers());
    const auto alerts = planTravelAlerts(travel, m_parts.alerts.travelNotificationSettings(),
                                         m_services.clock.now());
    for (const auto &alert : alerts) {
        m_services.notifier.scheduleNotification(alert.title, alert.body,
                                                 NotificationType::travelApproaching, alert.at,
                                                 alert.identifier);
    }
}

void AppState::updateTravelNotificationSetting(const TravelNotificationSetting &setting) {
    // The setting is updated before anything is rescheduled, since the planner reads the settings
    // back from the same part. Without a flight under way there is nothing to reschedule.
    if (!m_parts.alerts.updateTravelNotificationSetting(setting))
        return;
    if (m_data && m_data->travel && m_data->travel->isTraveling())
        scheduleTravelNotifications(*m_data->travel);
}

// --- release check ---

void AppState::checkForAppUpdates() {
    const QString version = QStringLiteral(QUILLMERE_VERSION);
    if (version.isEmpty())
        return;
    const QDateTime now = m_services.clock.now();
    // The first call passes because no check has been stamped yet. With an interval of six hours,
    // for example, a check at 09:00 makes a call at 14:59 return here, and one at 15:00 goes
    // through.
    if (m_lastReleaseCheck.isValid() &&
        m_lastReleaseCheck.msecsTo(now) <
            std::chrono::duration_cast<std::chrono::milliseconds>(releaseCheckInterval).count())
        return;
    // Stamped before the answer arrives, so calls made meanwhile do not start a second check, and
    // one that brings no release also waits out the interval.
    m_lastReleaseCheck = now;
    // The answer may come after this object is gone. The QPointer is null by then, and the
    // callback returns before touching a member.
    QPointer<AppState> self(this);
    m_parts.updates.checkForUpdates(version, [self](std::optional<GitHubRelease> release) {
        // An empty answer leaves a release found earlier in place, and the same release is not
        // announced twice.
        if (!self || !release || self->m_updateAvailable == release)
            return;
        self->m_updateAvailable = std::move(release);
        Q_EMIT self->updateAvailableChanged();
    });
}

// --- field setters ---

void AppState::setErrorMsg(const std::optional<RefreshError> &error) {
    const std::optional<QString> message =
        error ? std::optional<QString>(error->text) : std::nullopt;
    // Set before the early return, so the kind stays current even when two errors share the same
    // text.
    m_errorKind = error ? std::optional<RefreshErrorKind>(error->kind) : std::nullopt;
    if (m_errorMsg == message)
        return;
    m_errorMsg = message;
    Q_EMIT errorMsgChanged();
}

void AppState::setData(std::optional<TornResponse> data) {
    if (m_data == data)
        return;
    // The countdown is dealt with before the signal goes out, so a listener to dataChanged does
    // not find it still running for a flight that was dropped.
    m_data = std::move(data);
    // Without data there is no flight to count down.
    if (!m_data)
        m_parts.travelCountdown.manage(std::nullopt, m_lastFetchTime);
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
