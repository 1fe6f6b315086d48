#pragma once

#include "core/util/buildinfo.h"

#include <QString>

namespace quillmere {

// The installed desktop entry, AppStream component and icon are all named after this id; the
// build writes it into buildinfo.h so the program and those files cannot disagree.
inline QString applicationId() {
    return QStringLiteral(QUILLMERE_APP_ID);
}

} // namespace quillmere
