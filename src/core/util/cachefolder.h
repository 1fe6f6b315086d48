#pragma once

#include <QString>

namespace quillmere {

// $XDG_CACHE_HOME/quillmere, or ~/.cache/quillmere when that is unset or relative.
QString cacheFolder();

} // namespace quillmere
