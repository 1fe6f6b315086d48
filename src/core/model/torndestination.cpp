#include "core/model/torndestination.h"

#include "core/util/enumtext.h"

namespace quillmere {

QString toString(TornDestination destination) {
    switch (destination) {
    case TornDestination::mexico:
        return QStringLiteral("Mexico");
    case TornDestination::caymanIslands:
        return QStringLiteral("Cayman Islands");
    case TornDestination::canada:
        return QStringLiteral("Canada");
    case TornDestination::hawaii:
        return QStringLiteral("Hawaii");
    case TornDestination::unitedKingdom:
        return QStringLiteral("United Kingdom");
    case TornDestination::argentina:
        return QStringLiteral("Argentina");
    case TornDestination::switzerland:
        return QStringLiteral("Switzerland");
    case TornDestination::japan:
        return QStringLiteral("Japan");
    case TornDestination::china:
        return QStringLiteral("China");
    case TornDestination::uae:
        return QStringLiteral("UAE");
    case TornDestination::southAfrica:
        return QStringLiteral("South Africa");
    }
    return {};
}

std::optional<TornDestination> tornDestinationFromString(const QString &text) {
    return enumFromText(allTornDestinations, text);
}

namespace {
// Two regional indicator symbols spell a country code as its flag.
QString regionalFlag(char first, char second) {
    const auto indicator = [](char letter) { return char32_t(0x1F1E6 + (letter - 'A')); };
    const char32_t pair[] = {indicator(first), indicator(second)};
    return QString::fromUcs4(pair, 2);
}
} // namespace

QString flag(TornDestination destination) {
    switch (destination) {
    case TornDestination::mexico:
        return regionalFlag('M', 'X');
    case TornDestination::caymanIslands:
        return regionalFlag('K', 'Y');
    case TornDestination::canada:
        return regionalFlag('C', 'A');
    case TornDestination::hawaii:
        return regionalFlag('U', 'S');
    case TornDestination::unitedKingdom:
        return regionalFlag('G', 'B');
    case TornDestination::argentina:
        return regionalFlag('A', 'R');
    case TornDestination::switzerland:
        return regionalFlag('C', 'H');
    case TornDestination::japan:
        return regionalFlag('J', 'P');
    case TornDestination::china:
        return regionalFlag('C', 'N');
    case TornDestination::uae:
        return regionalFlag('A', 'E');
    case TornDestination::southAfrica:
        return regionalFlag('Z', 'A');
    }
    return {};
}

int flightTimeMinutes(TornDestination destination) {
    switch (destination) {
    case TornDestination::mexico:
        return 26;
    case TornDestination::caymanIslands:
        return 35;
    case TornDestination::canada:
        return 41;
    case TornDestination::hawaii:
        return 134;
    case TornDestination::unitedKingdom:
        return 159;
    case TornDestination::argentina:
        return 167;
    case TornDestination::switzerland:
        return 175;
    case TornDestination::japan:
        return 225;
    case TornDestination::china:
        return 242;
    case TornDestination::uae:
        return 271;
    case TornDestination::southAfrica:
        return 297;
    }
    return 0;
}

QString flightTimeFormatted(TornDestination destination) {
    const int minutes = flightTimeMinutes(destination);
    if (minutes > 59)
        return QStringLiteral("%1h %2m").arg(minutes / 60).arg(minutes % 60);
    return QStringLiteral("%1m").arg(minutes);
}

} // namespace quillmere
