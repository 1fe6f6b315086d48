#pragma once

class QAccessibleInterface;

namespace quillmere {

class TrendPlot;

// A plot reads as a chart with one item a day, each named as the caption names it
// ("12/20/26: $4.4K"). The chosen day is the focused item, so a screen reader speaks each day the
// arrow keys reach, as it speaks the items of a list.
QAccessibleInterface *makeTrendPlotAccessible(TrendPlot *plot);

} // namespace quillmere
