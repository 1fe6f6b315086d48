#pragma once

#include "core/model/apptab.h"

class QWidget;

namespace quillmere {

class AppState;

// The screen shown under a tab. The window shell builds every tab through this one function.
QWidget *createTabScreen(AppTab tab, AppState &state, QWidget *parent);

} // namespace quillmere
