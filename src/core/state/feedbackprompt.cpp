#include "core/state/feedbackprompt.h"

#include "core/services/urlopener.h"
#include "core/settings/settingsstore.h"
#include "core/state/feedbackpolicy.h"
#include "core/util/clock.h"

#include <limits>

namespace quillmere {

FeedbackPrompt::FeedbackPrompt(const Clock &clock, SettingsStore &settings, UrlOpener &opener,
                               TornSite site, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_settings(settings)
    , m_opener(opener)
    , m_site(std::move(site)) {}

void FeedbackPrompt::loadFeedbackState() {
    AppFeedbackState fresh;
    fresh.firstLaunchDate = m_clock.now();
    fresh.hasResponded = false;
    fresh.dismissCount = 0;
    m_state = m_settings.loadOrDefault(keys::appFeedbackState, decodeAppFeedbackState, fresh,
                                       encodeAppFeedbackState);
    Q_EMIT feedbackStateChanged();
}

void FeedbackPrompt::saveFeedbackState() {
    if (!m_state)
        return;
    m_settings.setDocument(keys::appFeedbackState, encodeAppFeedbackState(*m_state));
}

void FeedbackPrompt::checkFeedbackPrompt() {
    if (isFeedbackPromptDue(m_state, m_clock.now()))
        setShow(true);
}

void FeedbackPrompt::recordAnswer() {
    if (m_state) {
        m_state->hasResponded = true;
        Q_EMIT feedbackStateChanged();
    }
    setShow(false);
    saveFeedbackState();
}

void FeedbackPrompt::feedbackRespondedPositive() {
    recordAnswer();
    const QUrl url = feedbackThreadURL(m_site);
    if (url.isValid())
        m_opener.open(url);
}

void FeedbackPrompt::feedbackRespondedNegative() {
    recordAnswer();
    const QUrl url = feedbackMailURL();
    if (url.isValid())
        m_opener.open(url);
}

void FeedbackPrompt::feedbackDismissed() {
    if (m_state) {
        // A hand-edited huge count must not overflow; past 2 it no longer matters anyway.
        if (m_state->dismissCount < std::numeric_limits<qint64>::max())
            m_state->dismissCount += 1;
        m_state->lastDismissedDate = m_clock.now();
        Q_EMIT feedbackStateChanged();
    }
    setShow(false);
    saveFeedbackState();
}

void FeedbackPrompt::setShow(bool show) {
    if (m_show == show)
        return;
    m_show = show;
    Q_EMIT showFeedbackPromptChanged(show);
}

} // namespace quillmere
