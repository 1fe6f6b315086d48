#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QStringList>

namespace quillmere {

// Symbols are named as in the rest of the program ("bolt.fill", "globe") and drawn from the
// Material Design Icons font compiled into the binary. All functions need a QGuiApplication.

// Where the embedded icon font lives in the resource system.
QString symbolFontResourcePath();

// The glyph for a symbol name as text in the symbol font; empty for an unknown name.
QString symbolGlyph(const QString &name);

// The icon font at the given pixel size. Registers the embedded font on first use.
QFont symbolFont(int pixelSize);

// A square, transparent pixmap of px × px logical pixels with the symbol in `color`; null for an
// unknown name. The icon font has some symbols only in filled form; those needed unfilled beside
// their filled twin ("bolt" beside "bolt.fill") are drawn here as an outline, while
// symbolGlyph() gives the filled glyph for both.
QPixmap symbolPixmap(const QString &name, int px, const QColor &color, qreal dpr = 1);

// True for the symbols drawn as an outline of their filled glyph (see symbolPixmap).
bool symbolIsOutlined(const QString &name);

// Every glyph of the icon font the symbol is drawn from (some are one glyph cut out of another);
// empty for an unknown name.
QList<char32_t> symbolCodePoints(const QString &name);

// Every symbol name the table knows, sorted.
QStringList allSymbolNames();

} // namespace quillmere
