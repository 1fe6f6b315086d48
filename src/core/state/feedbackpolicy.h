#pragma once

#include "core/api/tornsite.h"
#include "core/model/appfeedbackstate.h"

#include <QDateTime>
#include <QUrl>

#include <array>
#include <optional>

namespace quillmere {

// Waiting time, in seconds from the first launch, before the question is asked, indexed by how
// often it was postponed: 1 hour, 7 days, 30 days.
inline constexpr std::array<qint64, 3> feedbackThresholds{3600, 604800, 2592000};
// No question within five minutes of a "Not now".
inline constexpr qint64 feedbackDismissQuietSeconds = 300;

// The program's feedback thread in the game's forums.
inline constexpr int feedbackForumId = 67;
inline constexpr qint64 feedbackThreadId = 16412345;
inline constexpr char feedbackMailAddress[] = "feedback@quillmere.app";

// Whether the question is due now. Never says "hide": only an answer lowers the prompt.
bool isFeedbackPromptDue(const std::optional<AppFeedbackState> &state, const QDateTime &now);

// The feedback thread on `site`; invalid when the site's root forms no URL.
QUrl feedbackThreadURL(const TornSite &site);
// A pre-addressed mail with the subject "Quillmere Feedback".
QUrl feedbackMailURL();

} // namespace quillmere
