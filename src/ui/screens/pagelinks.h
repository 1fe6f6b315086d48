#pragma once

#include "core/api/tornsite.h"

#include <QString>
#include <QUrl>

namespace quillmere {

class UrlOpener;

// Opens the address through the browser launcher; an address that does not parse is ignored.
void openIfValid(UrlOpener &opener, const QString &text);
void openIfValid(UrlOpener &opener, const std::optional<QUrl> &url);
// The same through the desktop's default handler (plain links).
void openWithDefaultHandler(const QString &text);
void openWithDefaultHandler(const std::optional<QUrl> &url);

} // namespace quillmere
