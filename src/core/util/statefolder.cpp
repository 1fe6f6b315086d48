#include "core/util/statefolder.h"

#include <QDir>

namespace quillmere {

QString stateFolder() {
    // Qt 6.4 has no state location; a relative XDG value is invalid and must be ignored.
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/quillmere");
}

} // namespace quillmere
