#include "core/api/tornsite.h"

namespace quillmere {

TornSite::TornSite(const QUrl &root)
    : m_root(QString::fromUtf8(root.toEncoded())) {
    if (!m_root.endsWith(QLatin1Char('/')))
        m_root += QLatin1Char('/');
}

std::optional<QUrl> TornSite::page(const QString &pathAndQuery) const {
    return absoluteUrl(pageText(pathAndQuery));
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

std::optional<QUrl> absoluteUrl(const QString &text) {
    if (text.isEmpty())
        return std::nullopt;
    const QUrl url = QUrl::fromEncoded(text.toUtf8(), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return std::nullopt;
    return url;
}

} // namespace quillmere
