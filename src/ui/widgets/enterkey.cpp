#include "ui/widgets/enterkey.h"

#include <QAbstractButton>
#include <QKeyEvent>

namespace quillmere {

bool clickOnEnter(QAbstractButton &button, const QKeyEvent &event) {
    const bool enter = event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    if (!enter || modifiers != Qt::NoModifier || !button.isEnabled())
        return false;
    // One press per key stroke; holding the key down does not repeat it.
    if (!event.isAutoRepeat())
        button.click();
    return true;
}

} // namespace quillmere
