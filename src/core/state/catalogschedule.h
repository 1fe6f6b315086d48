#pragma once

#include <QDateTime>

#include <chrono>

namespace quillmere {

// The catalogue changes only when the game adds items, so it is asked for at most once a day.
inline constexpr std::chrono::hours catalogRefreshAge{24};
// After a failed attempt the next opening of the panel may try again, but not at once: opening
// and closing the panel must not become a stream of requests.
inline constexpr std::chrono::minutes catalogRetryAfterFailure{5};

// Whether opening the add panel at `now` should ask the game for the catalogue. `fetchedAt` is
// when the cached copy was fetched and `failedAt` the last failed attempt, each invalid when
// there is none. An instant after `now` (a clock set back) counts as long ago.
bool catalogFetchDue(const QDateTime &fetchedAt, const QDateTime &failedAt, const QDateTime &now);

} // namespace quillmere
