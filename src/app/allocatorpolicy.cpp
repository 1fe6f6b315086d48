#include "app/allocatorpolicy.h"

// Any C library header says whether this is glibc; without one the test below is always false
// and the policy silently compiles to nothing.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace quillmere::AllocatorPolicy {

void applyAtStart() {
#if defined(__GLIBC__)
    // glibc gives each thread that allocates its own arena, and what the network and parse
    // threads free there stays out of the GUI thread's reach all day: one arena serves us all.
    // A fixed mmap threshold keeps reply-sized buffers out of the heap, where freeing one would
    // otherwise leave a hole and raise the threshold for good.
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

void returnFreedMemory() {
#if defined(__GLIBC__)
    // What a poll's parse or an SQLite connection freed lies in free pages all over the heap,
    // which the allocator would otherwise keep.
    malloc_trim(0);
#endif
}

} // namespace quillmere::AllocatorPolicy
