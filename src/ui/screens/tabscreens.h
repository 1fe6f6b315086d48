#pragma once

#include "core/model/apptab.h"

class QWidget;

namespace quillmere {

struct ScreenContext;

// The screen shown under a tab. The window shell builds each tab through this one function, the
// first time the tab is shown.
QWidget *createTabScreen(AppTab tab, const ScreenContext &context, QWidget *parent);

} // namespace quillmere
