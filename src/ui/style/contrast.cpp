#include "ui/style/contrast.h"

#include <algorithm>
#include <cmath>

namespace quillmere {

namespace {

// x^(1/5) for x in (0, 1], by Newton's method from above, where it falls steadily to the root
// and stops when it falls no further.
double fifthRoot(double x) {
    double root = 1.0;
    for (int step = 0; step < 64; ++step) {
        const double square = root * root;
        const double next = (4.0 * root + x / (square * square)) / 5.0;
        if (next >= root)
            break;
        root = next;
    }
    return root;
}

// The sRGB curve, c^2.4 as c^2 times the fifth root of c^2: std::pow would map about 200 KB
// of the maths library's code and tables that nothing else in the app needs.
double linear(double channel) {
    if (channel <= 0.04045)
        return channel / 12.92;
    const double c = (channel + 0.055) / 1.055;
    return c * c * fifthRoot(c * c);
}

QColor mixed(const QColor &from, const QColor &to, double amount) {
    const auto channel = [amount](int a, int b) { return int(std::lround(a + (b - a) * amount)); };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()),
                  channel(from.blue(), to.blue()));
}

} // namespace

double relativeLuminance(const QColor &color) {
    const QColor rgb = color.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) +
           0.0722 * linear(rgb.blueF());
}

double contrastRatio(const QColor &a, const QColor &b) {
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor composited(const QColor &top, const QColor &bottom) {
    const QColor t = top.toRgb();
    const QColor b = bottom.toRgb();
    const double alpha = t.alphaF();
    const auto channel = [alpha](int over, int under) {
        return int(std::lround(over * alpha + under * (1.0 - alpha)));
    };
    return QColor(channel(t.red(), b.red()), channel(t.green(), b.green()),
                  channel(t.blue(), b.blue()));
}

QColor readableText(const QColor &text, const QColor &background, double minimum) {
    const QColor under = composited(background, QColor(Qt::white));
    const QColor drawn = composited(text, under);
    if (contrastRatio(drawn, under) >= minimum)
        return text;
    // Away from the background: darker on a light one, lighter on a dark one. If even black (or
    // white) cannot reach the ratio there, the other way can.
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    QColor target = relativeLuminance(drawn) <= relativeLuminance(under) ? black : white;
    if (contrastRatio(target, under) < minimum)
        target = target == black ? white : black;
    // The least change that reads: the ratio grows steadily on the way to the target.
    double low = 0.0;
    double high = 1.0;
    for (int step = 0; step < 16; ++step) {
        const double middle = (low + high) / 2.0;
        if (contrastRatio(mixed(drawn, target, middle), under) >= minimum)
            high = middle;
        else
            low = middle;
    }
    QColor result = mixed(drawn, target, high);
    // Rounding to whole channels may land a hair short.
    for (double amount = high; contrastRatio(result, under) < minimum && amount < 1.0;) {
        amount = std::min(1.0, amount + 0.01);
        result = mixed(drawn, target, amount);
    }
    return result;
}

QColor readableFill(const QColor &fill, const QColor &text, double minimum) {
    // The search is the same with the roles swapped: the fill gives way, the text stays.
    QColor opaque = fill.toRgb();
    opaque.setAlpha(255);
    return readableText(opaque, text, minimum);
}

} // namespace quillmere
