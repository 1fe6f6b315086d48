#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace quillmere {

// Addresses of the game website's pages. The root is kept in its encoded form, so a root such
// as "http://host/a%20b/" survives; every page link of the program is built here.
class TornSite {
public:
    explicit TornSite(const QUrl &root);

    // The encoded root, ending in "/".
    QString root() const { return m_root; }
    // The root followed by a page path with its query or fragment, as text.
    QString pageText(const QString &pathAndQuery) const { return m_root + pathAndQuery; }
    // The same as an absolute URL; nothing when the text does not parse as one.
    std::optional<QUrl> page(const QString &pathAndQuery) const;

    std::optional<QUrl> profile(qint64 playerId) const;
    std::optional<QUrl> faction(qint64 factionId) const;
    std::optional<QUrl> company(qint64 companyId) const;
    std::optional<QUrl> marketItem(qint64 itemId) const;

private:
    QString m_root;
};

// Parses text as an absolute URL without decoding it; nothing when it is empty, relative or
// not a URL.
std::optional<QUrl> absoluteUrl(const QString &text);

} // namespace quillmere
