#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace quillmere {

// Addresses of the game website's pages, one method per page. The root is kept in its encoded
// form, so a root such as "http://host/a%20b/" survives. Every game page the program opens is
// built here; each gives nothing when the root does not form an absolute URL.
class TornSite {
public:
    explicit TornSite(const QUrl &root);

    // The encoded root, ending in "/".
    QString root() const { return m_root; }

    std::optional<QUrl> home() const;
    std::optional<QUrl> items() const;
    std::optional<QUrl> gym() const;
    std::optional<QUrl> crimes() const;
    std::optional<QUrl> missions() const;
    std::optional<QUrl> travelAgency() const;
    std::optional<QUrl> hospital() const;
    std::optional<QUrl> messages() const;
    std::optional<QUrl> bounties() const;
    // The attack page with no target chosen.
    std::optional<QUrl> attack() const;
    std::optional<QUrl> sendMoney() const;
    std::optional<QUrl> bazaar() const;
    std::optional<QUrl> bank() const;
    std::optional<QUrl> itemMarket() const;
    std::optional<QUrl> pointsMarket() const;
    // Where the points are spent, refills among them.
    std::optional<QUrl> points() const;
    std::optional<QUrl> apiKeyPreferences() const;
    std::optional<QUrl> apiDocumentation() const;

    // The faction list, and the player's own faction with its tabs.
    std::optional<QUrl> factions() const;
    std::optional<QUrl> ownFaction() const;
    std::optional<QUrl> factionWars() const;
    std::optional<QUrl> factionCrimes() const;
    std::optional<QUrl> factionArmoury() const;
    std::optional<QUrl> factionArmouryDonations() const;

    std::optional<QUrl> profile(qint64 playerId) const;
    std::optional<QUrl> faction(qint64 factionId) const;
    std::optional<QUrl> company(qint64 companyId) const;
    std::optional<QUrl> marketItem(qint64 itemId) const;
    std::optional<QUrl> forumThread(int forumId, qint64 threadId) const;

private:
    std::optional<QUrl> page(const QString &pathAndQuery) const;

    QString m_root;
};

// Parses text as an absolute URL without decoding it; nothing when it is empty, relative or
// not a URL.
std::optional<QUrl> absoluteUrl(const QString &text);

} // namespace quillmere
