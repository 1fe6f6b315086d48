#include "app/guiapp.h"

#include <QtGlobal>

#include <cstdio>

namespace quillmere {

namespace {

// Qt aborts when no platform plugin can start; say what is missing instead.
bool hasGraphicalSession() {
    return qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY") ||
           qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
}

} // namespace

int runGuiApp(int argc, char **argv) {
    Q_UNUSED(argc)
    Q_UNUSED(argv)
    if (!hasGraphicalSession()) {
        std::fputs("quillmere: no graphical session found (neither DISPLAY nor WAYLAND_DISPLAY is "
                   "set).\nStart it from your desktop, or run `quillmere --check` to test your "
                   "key from a terminal.\n",
                   stderr);
        return 1;
    }
    std::fputs("quillmere: the tray app is not built yet; use --check.\n", stderr);
    return 1;
}

} // namespace quillmere
