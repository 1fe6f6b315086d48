#pragma once

#include <functional>

namespace quillmere {

// Called once a burst of work has freed what it built (a poll's replies, the history file's
// connection), so the program's allocator policy may give those pages back. Which policy, if
// any, is the composition root's to say; empty means none.
using ReturnFreedMemory = std::function<void()>;

} // namespace quillmere
