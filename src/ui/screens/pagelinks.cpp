#include "ui/screens/pagelinks.h"

#include "core/services/urlopener.h"

#include <QDesktopServices>

namespace quillmere {

void openIfValid(UrlOpener &opener, const QString &text) {
    openIfValid(opener, absoluteUrl(text));
}

void openIfValid(UrlOpener &opener, const std::optional<QUrl> &url) {
    if (url)
        opener.open(*url);
}

void openWithDefaultHandler(const QString &text) {
    openWithDefaultHandler(absoluteUrl(text));
}

void openWithDefaultHandler(const std::optional<QUrl> &url) {
    if (url)
        QDesktopServices::openUrl(*url);
}

} // namespace quillmere
