#pragma once

#include "platform/tray/sniiconpixmap.h"

#include <QColor>
#include <QImage>
#include <QList>

namespace quillmere {

// Draws the tray symbol and turns images into the StatusNotifierItem pixel layout. Panels may be
// light or dark and we cannot ask which, so the symbol is a light fill inside a dark outline.
class TrayIconRenderer final {
public:
    enum class GlyphStyle {
        Filled,
        // Only the glyph's contour, for symbols whose unfilled form the font lacks.
        Outlined,
    };

    TrayIconRenderer() = delete;

    // The sizes panels ask for most; hosts pick the closest and scale.
    static QList<int> iconSizes();

    static QColor fillColor();
    static QColor outlineColor();

    // One square ARGB32 image per entry of iconSizes(), smallest first, drawn from the built-in
    // outline of the glyph (see symbolOutline). A code point without one gives a plain dot, so
    // the item never turns invisible.
    static QList<QImage> renderSymbol(char32_t codePoint, GlyphStyle style = GlyphStyle::Filled);
    static QImage renderSymbol(char32_t codePoint, int size, GlyphStyle style = GlyphStyle::Filled);

    // Any image format in; straight-alpha A, R, G, B bytes out. A null image gives an empty
    // pixmap.
    static SniIconPixmap toIconPixmap(const QImage &image);
};

} // namespace quillmere
