#pragma once

#include <QColor>

namespace quillmere {

// What WCAG AA asks of body text against its background.
constexpr double minimumTextContrast = 4.5;
// What the program's text is given: a little more, as what lies under an overlay is only
// estimated and painting rounds every layer.
constexpr double textContrastTarget = minimumTextContrast + 0.1;

// WCAG 2 relative luminance of an sRGB colour (its alpha is ignored).
double relativeLuminance(const QColor &color);
// WCAG 2 contrast ratio, 1 to 21.
double contrastRatio(const QColor &a, const QColor &b);
// `top`, translucent or not, painted over the opaque `bottom`.
QColor composited(const QColor &top, const QColor &bottom);
// The shade of `text` to draw on the opaque `background`: `text` itself where it already reads
// at `minimum`, otherwise the same colour, made opaque, moved towards black or white (whichever
// reads on this background) just far enough. The tints stay; only the text gives way.
QColor readableText(const QColor &text, const QColor &background,
                    double minimum = textContrastTarget);
// The shade of the opaque `fill` to put under the opaque `text`: `fill` itself where `text`
// already reads on it, otherwise the fill moved towards black or white just far enough.
QColor readableFill(const QColor &fill, const QColor &text, double minimum = textContrastTarget);

} // namespace quillmere
