#pragma once

namespace quillmere {

// One row of the symbol table, which the build writes from src/symbols.table.
struct SymbolEntry {
    const char *name;
    char32_t codePoint;
    // The icon font has only a filled form; draw the contour instead.
    bool outlined;
    // The tray may show it: its outline is also built into the program, so the tray draws it
    // without loading any font.
    bool inTray = false;
    // The font has no round filled form of this one: a filled disc (codePoint) with this glyph
    // cut out of its middle.
    char32_t cutOut = 0;
};

} // namespace quillmere
