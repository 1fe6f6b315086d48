#pragma once

namespace quillmere {

// The `--check` diagnostic: one refresh with the user's own settings and key, then a summary.
namespace CheckCommand {

// Runs the check inside an existing QCoreApplication; returns the process exit code.
int run(bool json);

} // namespace CheckCommand
} // namespace quillmere
