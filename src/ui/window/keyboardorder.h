#pragma once

#include <QList>

class QWidget;

namespace quillmere {

// The controls under `root` that Tab stops at, in the order the screen shows them: layouts are
// read in their own order (a column top to bottom, a row left to right), so screens built later
// or rebuilt in place still sit where they appear, not where they were created. Only visible,
// enabled controls that take Tab focus count; a control's own insides are its own business.
QList<QWidget *> keyboardOrder(QWidget &root);

// Moves the focus to the next (or previous) control of keyboardOrder(root), wrapping around, and
// scrolls it into view. False when there is nothing to move to.
bool moveKeyboardFocus(QWidget &root, bool next);

} // namespace quillmere
