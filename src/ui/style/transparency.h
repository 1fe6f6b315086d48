#pragma once

class QWidget;

namespace quillmere {

class SettingsStore;

// The reduce-transparency preference travels down the widget tree: fills read it from their
// nearest ancestor that carries it when they paint, so no screen keeps its own copy in step.
bool reducesTransparency(const QWidget &widget);
// Sets the flag on `root` and repaints everything under it.
void setReducesTransparency(QWidget &root, bool on);
// Keeps the flag on `root` equal to the stored preference, now and whenever it changes.
void followReduceTransparency(QWidget &root, SettingsStore &settings);

} // namespace quillmere
