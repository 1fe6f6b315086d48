#pragma once

namespace quillmere {

// Makes our painted widgets readable by screen readers: a segmented control reads as a group of
// radio buttons with a press action each, and a symbol button's name is its text as painted
// (Qt would drop a "&" as a mnemonic). Safe to call more than once; the widgets call it.
void installAccessibleInterfaces();

} // namespace quillmere
