#pragma once

namespace quillmere {

// What the tray app can find at start.
struct TrayEnvironment {
    bool demo = false;
    bool sessionBus = false;
    // A StatusNotifierWatcher (a panel that shows our item) is on the bus now.
    bool watcherPresent = false;
    // Qt's classic tray (XEmbed) could show an icon.
    bool classicTrayAvailable = false;
    // The window system lets a window place itself (not Wayland).
    bool windowPlacesItself = true;
};

// How the app shows itself: our own item whenever there is a bus (it registers now or when a
// panel comes), the classic icon only when no watcher answers, and an ordinary window, which
// quits when closed, when there is no tray at all (or in the demo, which is there to be seen).
struct TrayMode {
    bool makeItem = false;
    bool makeClassicIcon = false;
    bool ordinaryWindow = false;
    bool openWindowAtStart = false;
    bool quitOnLastWindowClosed = false;
    // The panel is a popup beside the tray; otherwise a normal small window.
    bool popup = false;
    bool operator==(const TrayMode &) const = default;
};

TrayMode trayModeAtStart(const TrayEnvironment &environment);
// Once a panel has taken our item in: one icon, and the window goes back into the tray. The
// demo keeps its window.
TrayMode trayModeAfterRegistration(const TrayMode &current, const TrayEnvironment &environment);

} // namespace quillmere
