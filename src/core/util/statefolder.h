#pragma once

#include <QString>

namespace quillmere {

// $XDG_STATE_HOME/quillmere, or ~/.local/state/quillmere when that is unset or relative.
QString stateFolder();

} // namespace quillmere
