#pragma once

namespace quillmere::ThreadCaches {

// Starts the program again with glibc's per-thread allocation caches turned off, which only an
// environment variable read at start can do; the second start puts the variable back as it was,
// so programs started from here (the browser) get the user's own. Returns at once on other C
// libraries, in the second start, or when the new start fails (the caches then stay on).
void restartWithoutThem(char **argv);

} // namespace quillmere::ThreadCaches
