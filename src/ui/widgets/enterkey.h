#pragma once

class QAbstractButton;
class QKeyEvent;

namespace quillmere {

// Return and Enter press a focused button as Space does (Qt's own buttons only take Space).
// True when the key was one of them and the button was pressed.
bool clickOnEnter(QAbstractButton &button, const QKeyEvent &event);

} // namespace quillmere
