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

QUrl feedbackThreadURL(const QUrl &gameSiteBase) {
    return gameSiteBase.resolved(
        QUrl(QStringLiteral("forums.php#/p=threads&f=67&t=%1").arg(feedbackThreadId)));
}

QUrl feedbackMailURL() {
    return QUrl(QLatin1String("mailto:") + QLatin1String(feedbackMailAddress) +
                QLatin1String("?subject=Quillmere%20Feedback"));
}

} // namespace quillmere
