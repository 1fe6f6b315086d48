#pragma once

#include "core/model/appearancemode.h"

class QApplication;

namespace quillmere {

// Applies the appearance to every window at once. Light and Dark use the Fusion style with the
// program's own palettes; System brings back the style and palette the application had before
// the first call, so it follows the desktop again.
void applyAppearance(QApplication &app, AppearanceMode mode);

} // namespace quillmere
