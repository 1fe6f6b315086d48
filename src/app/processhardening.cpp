#include "app/processhardening.h"

#include <sys/prctl.h>

namespace quillmere {

bool keepMemoryFromOtherProcesses() {
    // Not dumpable: no core file, and only root may ptrace us or read our memory through /proc.
    return ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
}

} // namespace quillmere
