#pragma once

#include <QString>
#include <QUrl>

namespace quillmere {

// Opens web pages in the user's preferred browser, falling back to the desktop's default handler.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual void open(const QUrl &url) = 0;
    // For an address still in text form, such as a stored quick link. QUrl lower-cases the
    // scheme, so only an opener that sees the text can send "HTTPS:" to the default handler.
    virtual void openAddress(const QString &address) { open(QUrl(address)); }
};

} // namespace quillmere
