#pragma once

#include <QJsonObject>

namespace quillmere {

class AppState;

// The `--check` diagnostic: one refresh with the user's own settings and key, then a summary.
namespace CheckCommand {

// The documented JSON summary of the state after the refresh (null where absent).
QJsonObject summarize(const AppState &state);
// A few human-readable lines of the same.
QString describe(const AppState &state);
// Runs the check inside an existing QCoreApplication; returns the process exit code.
int run(bool json);

} // namespace CheckCommand
} // namespace quillmere
