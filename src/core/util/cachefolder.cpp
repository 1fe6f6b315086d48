#include "core/util/cachefolder.h"

#include <QDir>

namespace quillmere {

QString cacheFolder() {
    // A relative XDG value is invalid and must be ignored.
    QString base = qEnvironmentVariable("XDG_CACHE_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.cache");
    return base + QStringLiteral("/quillmere");
}

} // namespace quillmere
