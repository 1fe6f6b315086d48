#include "ui/screens/pagelinks.h"

#include "core/services/urlopener.h"

#include <QDesktopServices>

namespace quillmere {

void openIfValid(UrlOpener &opener, const QString &text) {
    if (const auto url = absoluteUrl(text))
        opener.open(*url);
}

void openWithDefaultHandler(const QString &text) {
    if (const auto url = absoluteUrl(text))
        QDesktopServices::openUrl(*url);
}

} // namespace quillmere
