#include "app/traymode.h"

namespace quillmere {

TrayMode trayModeAtStart(const TrayEnvironment &environment) {
    TrayMode mode;
    mode.makeItem = environment.sessionBus;
    mode.makeClassicIcon = !environment.watcherPresent && environment.classicTrayAvailable;
    mode.ordinaryWindow =
        environment.demo || (!environment.watcherPresent && !mode.makeClassicIcon);
    mode.openWindowAtStart = mode.ordinaryWindow;
    mode.quitOnLastWindowClosed = mode.ordinaryWindow;
    mode.popup = !mode.ordinaryWindow && environment.windowPlacesItself;
    return mode;
}

TrayMode trayModeAfterRegistration(const TrayMode &current, const TrayEnvironment &environment) {
    if (environment.demo)
        return current;
    TrayMode mode = current;
    mode.makeClassicIcon = false;
    mode.ordinaryWindow = false;
    mode.quitOnLastWindowClosed = false;
    mode.popup = environment.windowPlacesItself;
    return mode;
}

} // namespace quillmere
