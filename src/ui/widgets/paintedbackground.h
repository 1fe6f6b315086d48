#pragma once

#include <QColor>

class QWidget;

namespace quillmere {

// A widget that paints its own background under its children (a tinted card, a filled button,
// an overlay): what its face looks like painted over `below`.
class PaintedBackground {
public:
    virtual ~PaintedBackground() = default;
    virtual QColor paintedOver(const QColor &below) const = 0;

protected:
    PaintedBackground() = default;
    PaintedBackground(const PaintedBackground &) = default;
    PaintedBackground &operator=(const PaintedBackground &) = default;
};

// The opaque colour behind `widget`'s text: its window's colour with every background painted
// from the window down to `widget` itself laid over it.
QColor backgroundBehind(const QWidget &widget);

} // namespace quillmere
