#pragma once

#include <QUrl>

namespace quillmere {

// Opens web pages in the user's preferred browser, falling back to the desktop's default handler.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual void open(const QUrl &url) = 0;
};

} // namespace quillmere
