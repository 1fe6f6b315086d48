#pragma once

namespace quillmere {

// Makes our painted widgets readable by screen readers: a segmented control reads as a group of
// radio buttons with a press action each, a symbol button's name is its text as painted (Qt
// would drop a "&" as a mnemonic), and a trend plot reads as a chart of days. Safe to call more
// than once; the widgets call it.
void installAccessibleInterfaces();

} // namespace quillmere
