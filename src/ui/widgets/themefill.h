#pragma once

#include "ui/style/theme.h"

#include <QColor>
#include <QPalette>

#include <optional>

namespace quillmere {

// A named colour at an opacity, resolved against the palette at paint time so it follows the
// light or dark appearance without restyling. With a tint role the opacity is the role's,
// chosen by the reduce-transparency flag the painting widget reads at that moment.
struct ThemeFill {
    NamedColor color = NamedColor::accent;
    qreal opacity = 1.0;
    std::optional<TintRole> role;

    static ThemeFill solid(NamedColor color, qreal opacity = 1.0) {
        return {color, opacity, std::nullopt};
    }
    static ThemeFill tint(NamedColor color, TintRole role) { return {color, 1.0, role}; }

    QColor resolve(const QPalette &palette, bool reduceTransparency) const {
        QColor c = namedColor(color, palette);
        const qreal alpha = role ? tintOpacity(*role, reduceTransparency) : opacity;
        c.setAlphaF(float(c.alphaF() * alpha));
        return c;
    }
    bool operator==(const ThemeFill &) const = default;
};

} // namespace quillmere
