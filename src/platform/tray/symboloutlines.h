#pragma once

#include <QPainterPath>
#include <QtGlobal>

#include <cstddef>

namespace quillmere {

// The outline of a tray symbol's glyph, taken from the icon font when the program is built,
// scaled to an em of `pixelSize` with the origin on the baseline, where QPainterPath::addText
// would place it. Drawing from these keeps fontconfig and FreeType out of a tray app whose panel
// stays closed. Empty for a code point the tray does not draw.
QPainterPath symbolOutline(char32_t codePoint, qreal pixelSize);

// The built-in data, written at build time from the symbol table's tray entries.
namespace symboloutlines {

struct OutlineStep {
    enum class Kind : quint8 { move, line, quad, cubic, close };
    Kind kind;
    // Up to three points, in half font units, y pointing down.
    qint16 values[6];
};

struct OutlineEntry {
    char32_t codePoint;
    const OutlineStep *steps;
    std::size_t stepCount;
};

extern const OutlineEntry entries[];
extern const std::size_t entryCount;
extern const int halfUnitsPerEm;

} // namespace symboloutlines

} // namespace quillmere
