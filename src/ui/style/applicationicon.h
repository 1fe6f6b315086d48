#pragma once

#include <QIcon>
#include <QString>

namespace quillmere {

// The icon of the app's windows (X11 window managers and taskbars read it from the window): the
// installed application icon from the icon theme, or the same picture built into the program
// when it runs from its build folder.
QIcon applicationIcon();

// Where the built-in copy is.
QString builtInApplicationIconPath();

} // namespace quillmere
