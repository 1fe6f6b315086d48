#pragma once

#include <QString>
#include <QUrl>

#include <array>
#include <optional>

namespace quillmere {

// The places a flight can go to, in the order screens list them.
enum class TornDestination {
    mexico,
    caymanIslands,
    canada,
    hawaii,
    unitedKingdom,
    argentina,
    switzerland,
    japan,
    china,
    uae,
    southAfrica,
};

inline constexpr std::array allTornDestinations{
    TornDestination::mexico,      TornDestination::caymanIslands, TornDestination::canada,
    TornDestination::hawaii,      TornDestination::unitedKingdom, TornDestination::argentina,
    TornDestination::switzerland, TornDestination::japan,         TornDestination::china,
    TornDestination::uae,         TornDestination::southAfrica,
};

// The name as the game writes it in the travel block ("Cayman Islands"). It is also the
// destination's id.
QString toString(TornDestination destination);
// Exact, case-sensitive match.
std::optional<TornDestination> tornDestinationFromString(const QString &text);

// The country's flag as a pair of regional indicators (Hawaii shows the US flag).
QString flag(TornDestination destination);
int flightTimeMinutes(TornDestination destination);
// "26m", "4h 2m".
QString flightTimeFormatted(TornDestination destination);

} // namespace quillmere
