#include "ui/style/applicationicon.h"

#include "core/util/applicationid.h"

namespace quillmere {

QString builtInApplicationIconPath() {
    return QStringLiteral(":/quillmere/application-icon.svg");
}

QIcon applicationIcon() {
    return QIcon::fromTheme(applicationId(), QIcon(builtInApplicationIconPath()));
}

} // namespace quillmere
