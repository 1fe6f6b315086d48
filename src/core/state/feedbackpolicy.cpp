#include "core/state/feedbackpolicy.h"

namespace quillmere {

bool isFeedbackPromptDue(const std::optional<AppFeedbackState> &state, const QDateTime &now) {
    if (!state || state->hasResponded)
        return false;
    if (state->dismissCount < 0 || state->dismissCount >= qint64(feedbackThresholds.size()))
        return false;
    if (state->lastDismissedDate &&
        state->lastDismissedDate->msecsTo(now) < feedbackDismissQuietSeconds * 1000)
        return false;
    const qint64 threshold = feedbackThresholds.at(std::size_t(state->dismissCount));
    return state->firstLaunchDate.msecsTo(now) >= threshold * 1000;
}

QUrl feedbackThreadURL(const TornSite &site) {
    return site.forumThread(feedbackForumId, feedbackThreadId).value_or(QUrl());
}

QUrl feedbackMailURL() {
    return QUrl(QLatin1String("mailto:") + QLatin1String(feedbackMailAddress) +
                QLatin1String("?subject=Quillmere%20Feedback"));
}

} // namespace quillmere
