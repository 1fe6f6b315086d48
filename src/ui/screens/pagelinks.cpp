#include "ui/screens/pagelinks.h"

#include "core/services/urlopener.h"

#include <QDesktopServices>

namespace quillmere {

std::optional<QUrl> absoluteUrl(const QString &text) {
    const QUrl url(text, QUrl::StrictMode);
    if (text.isEmpty() || !url.isValid() || url.isRelative())
        return std::nullopt;
    return url;
}

void openIfValid(UrlOpener &opener, const QString &text) {
    if (const auto url = absoluteUrl(text))
        opener.open(*url);
}

void openWithDefaultHandler(const QString &text) {
    if (const auto url = absoluteUrl(text))
        QDesktopServices::openUrl(*url);
}

} // namespace quillmere
