#pragma once

namespace quillmere {

// `--status`: asks the running instance over the session bus and prints what it says. Never
// polls by itself and never reads the key.
namespace StatusCommand {

enum class Format { summary, json, waybar };

// Exit codes: 0 printed, 3 no instance is running (one line on stderr, none for waybar), 1 it
// did not answer.
constexpr int notRunning = 3;

// Runs inside an existing QCoreApplication; returns the process exit code.
int run(Format format);

} // namespace StatusCommand
} // namespace quillmere
