#pragma once

class QWidget;

namespace quillmere {

// Paints the style's keyboard focus frame around `widget`, from inside its paintEvent.
void paintFocusFrame(QWidget &widget);

} // namespace quillmere
