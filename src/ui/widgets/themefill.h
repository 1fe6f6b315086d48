#pragma once

#include "ui/style/theme.h"

#include <QColor>
#include <QPalette>

namespace quillmere {

// A named colour at an opacity, resolved against the palette at paint time so it follows the
// light or dark appearance without restyling.
struct ThemeFill {
    NamedColor color = NamedColor::accent;
    qreal opacity = 1.0;

    QColor resolve(const QPalette &palette) const {
        QColor c = namedColor(color, palette);
        c.setAlphaF(float(c.alphaF() * opacity));
        return c;
    }
    bool operator==(const ThemeFill &) const = default;
};

} // namespace quillmere
