#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace quillmere {

class UrlOpener;

// The address as an absolute URL; nothing when it does not parse as one.
std::optional<QUrl> absoluteUrl(const QString &text);
// Opens the address through the browser launcher; an address that does not parse is ignored.
void openIfValid(UrlOpener &opener, const QString &text);
// The same through the desktop's default handler (plain links).
void openWithDefaultHandler(const QString &text);

} // namespace quillmere
