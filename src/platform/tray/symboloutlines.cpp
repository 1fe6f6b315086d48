#include "platform/tray/symboloutlines.h"

#include <algorithm>

namespace quillmere {

QPainterPath symbolOutline(char32_t codePoint, qreal pixelSize) {
    using namespace symboloutlines;
    const OutlineEntry *const end = entries + entryCount;
    const OutlineEntry *entry = std::find_if(
        entries, end, [codePoint](const OutlineEntry &e) { return e.codePoint == codePoint; });
    QPainterPath path;
    if (entry == end || pixelSize <= 0)
        return path;
    const qreal scale = pixelSize / halfUnitsPerEm;
    for (std::size_t i = 0; i < entry->stepCount; ++i) {
        const OutlineStep &step = entry->steps[i];
        const auto at = [&](int index) {
            return QPointF(step.values[2 * index] * scale, step.values[2 * index + 1] * scale);
        };
        switch (step.kind) {
        case OutlineStep::Kind::move:
            path.moveTo(at(0));
            break;
        case OutlineStep::Kind::line:
            path.lineTo(at(0));
            break;
        case OutlineStep::Kind::quad:
            path.quadTo(at(0), at(1));
            break;
        case OutlineStep::Kind::cubic:
            path.cubicTo(at(0), at(1), at(2));
            break;
        case OutlineStep::Kind::close:
            path.closeSubpath();
            break;
        }
    }
    // TrueType fills by the non-zero rule, as text paths do.
    path.setFillRule(Qt::WindingFill);
    return path;
}

} // namespace quillmere
