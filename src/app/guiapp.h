#pragma once

namespace quillmere {

// Starts the tray app, or with `demo` the same app on built-in sample data; returns the process
// exit code. Ends with a clear message when there is no graphical session to show it in.
int runGuiApp(int argc, char **argv, bool demo = false);

} // namespace quillmere
