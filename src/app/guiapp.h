#pragma once

namespace quillmere {

// Starts the tray app; returns the process exit code. Ends with a clear message when there is no
// graphical session to show it in.
int runGuiApp(int argc, char **argv);

} // namespace quillmere
