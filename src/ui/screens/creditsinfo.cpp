#include "ui/screens/creditsinfo.h"

namespace quillmere {

CreditsInfo CreditsInfo::builtIn() {
    constexpr qint64 developerID = 3141592;
    CreditsInfo info;
    info.developer = {QUuid::createUuid(), QStringLiteral("Quillmere Team"), developerID};
    info.specialThanks = {
        {QUuid::createUuid(), QStringLiteral("Alder Finch"), 2718281},
        {QUuid::createUuid(), QStringLiteral("Bryn Marlow"), 1618033},
        {QUuid::createUuid(), QStringLiteral("Cato Reyes"), 1414213},
    };
    info.factionName = QStringLiteral("Quillmere Guild");
    info.factionID = 51413;
    info.companyName = QStringLiteral("Quillmere Couriers");
    info.companyOwnerID = developerID;
    return info;
}

} // namespace quillmere
