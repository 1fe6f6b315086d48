#include "core/api/tornsite.h"

namespace quillmere {

TornSite::TornSite(const QUrl &root)
    : m_root(QString::fromUtf8(root.toEncoded())) {
    if (!m_root.endsWith(QLatin1Char('/')))
        m_root += QLatin1Char('/');
}

std::optional<QUrl> TornSite::page(const QString &pathAndQuery) const {
    return absoluteUrl(m_root + pathAndQuery);
}

std::optional<QUrl> TornSite::home() const {
    return page(QString());
}

std::optional<QUrl> TornSite::items() const {
    return page(QStringLiteral("item.php"));
}

std::optional<QUrl> TornSite::gym() const {
    return page(QStringLiteral("gym.php"));
}

std::optional<QUrl> TornSite::crimes() const {
    return page(QStringLiteral("crimes.php"));
}

std::optional<QUrl> TornSite::missions() const {
    return page(QStringLiteral("missions.php"));
}

std::optional<QUrl> TornSite::travelAgency() const {
    return page(QStringLiteral("travelagency.php"));
}

std::optional<QUrl> TornSite::hospital() const {
    return page(QStringLiteral("hospitalview.php"));
}

std::optional<QUrl> TornSite::messages() const {
    return page(QStringLiteral("messages.php"));
}

std::optional<QUrl> TornSite::bounties() const {
    return page(QStringLiteral("bounties.php"));
}

std::optional<QUrl> TornSite::attack() const {
    return page(QStringLiteral("loader.php?sid=attack&user2ID="));
}

std::optional<QUrl> TornSite::sendMoney() const {
    return page(QStringLiteral("sendcash.php"));
}

std::optional<QUrl> TornSite::bazaar() const {
    return page(QStringLiteral("bazaar.php"));
}

std::optional<QUrl> TornSite::bank() const {
    return page(QStringLiteral("bank.php"));
}

std::optional<QUrl> TornSite::itemMarket() const {
    return page(QStringLiteral("page.php?sid=ItemMarket"));
}

std::optional<QUrl> TornSite::pointsMarket() const {
    return page(QStringLiteral("pmarket.php"));
}

std::optional<QUrl> TornSite::points() const {
    return page(QStringLiteral("points.php"));
}

std::optional<QUrl> TornSite::apiKeyPreferences() const {
    return page(QStringLiteral("preferences.php#tab=api"));
}

std::optional<QUrl> TornSite::apiDocumentation() const {
    return page(QStringLiteral("api.html"));
}

std::optional<QUrl> TornSite::factions() const {
    return page(QStringLiteral("factions.php"));
}

std::optional<QUrl> TornSite::ownFaction() const {
    return page(QStringLiteral("factions.php?step=your"));
}

std::optional<QUrl> TornSite::factionWars() const {
    return page(QStringLiteral("factions.php?step=your#/tab=wars"));
}

std::optional<QUrl> TornSite::factionCrimes() const {
    return page(QStringLiteral("factions.php?step=your#/tab=crimes"));
}

std::optional<QUrl> TornSite::factionArmoury() const {
    return page(QStringLiteral("factions.php?step=your#/tab=armoury"));
}

std::optional<QUrl> TornSite::factionArmouryDonations() const {
    return page(QStringLiteral("factions.php?step=your#/tab=armoury&start=0&sub=donate"));
}

std::optional<QUrl> TornSite::profile(qint64 playerId) const {
    return page(QStringLiteral("profiles.php?XID=") + QString::number(playerId));
}

std::optional<QUrl> TornSite::faction(qint64 factionId) const {
    return page(QStringLiteral("factions.php?step=profile&ID=") + QString::number(factionId));
}

std::optional<QUrl> TornSite::company(qint64 companyId) const {
    return page(QStringLiteral("joblist.php#/p=corpinfo&userID=") + QString::number(companyId));
}

std::optional<QUrl> TornSite::marketItem(qint64 itemId) const {
    return page(QStringLiteral("page.php?sid=ItemMarket#/market/view=item&itemID=") +
                QString::number(itemId));
}

std::optional<QUrl> TornSite::forumThread(int forumId, qint64 threadId) const {
    return page(QStringLiteral("forums.php#/p=threads&f=%1&t=%2").arg(forumId).arg(threadId));
}

std::optional<QUrl> absoluteUrl(const QString &text) {
    if (text.isEmpty())
        return std::nullopt;
    const QUrl url = QUrl::fromEncoded(text.toUtf8(), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return std::nullopt;
    return url;
}

} // namespace quillmere
