#pragma once

#include <QString>

#include <array>

namespace quillmere {

// The polling period, in seconds. The game allows 100 requests a minute; below 15 s a player's
// other tools starve. A stored value outside the bounds reads as the nearest bound.
inline constexpr int minimumRefreshInterval = 15;
inline constexpr int maximumRefreshInterval = 120;
inline constexpr int defaultRefreshInterval = 30;
// What the settings screen offers, shortest first.
inline constexpr std::array refreshIntervalChoices{minimumRefreshInterval, defaultRefreshInterval,
                                                   60, maximumRefreshInterval};

// "15s", "30s", "60s", "2m": seconds up to a minute, whole minutes beyond.
QString refreshIntervalLabel(int seconds);

} // namespace quillmere
