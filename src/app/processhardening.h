#pragma once

namespace quillmere {

// The key lives in this process's memory. Without this, any program of the same user may take a
// core dump of it (gcore) or attach a debugger and read the key out; password managers refuse
// both the same way. False when the kernel refused.
bool keepMemoryFromOtherProcesses();

} // namespace quillmere
