#pragma once

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace quillmere {

// A person named on the credits screen; without a game ID the name is not a link.
struct TornContributor {
    QUuid id = QUuid::createUuid();
    QString name;
    std::optional<qint64> tornID;
};

// Who made the program and where to find them in the game.
struct CreditsInfo {
    TornContributor developer;
    QList<TornContributor> specialThanks;
    QString factionName;
    qint64 factionID = 0;
    QString companyName;
    // The company page is found by its owner, the developer.
    qint64 companyOwnerID = 0;

    static CreditsInfo builtIn();
};

} // namespace quillmere
