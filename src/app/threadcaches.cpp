#include "app/threadcaches.h"

#include <cstdlib>
#include <string>

#include <unistd.h>

namespace quillmere::ThreadCaches {

namespace {

constexpr const char *tunablesVariable = "GLIBC_TUNABLES";
// Carries the user's GLIBC_TUNABLES across the new start: "unset", or "set:" and its value.
constexpr const char *savedVariable = "QUILLMERE_SAVED_TUNABLES";
constexpr const char *noThreadCaches = "glibc.malloc.tcache_count=0";

void restore(const std::string &saved) {
    if (saved.rfind("set:", 0) == 0)
        setenv(tunablesVariable, saved.c_str() + 4, 1);
    else
        unsetenv(tunablesVariable);
    unsetenv(savedVariable);
}

} // namespace

void restartWithoutThem(char **argv) {
#if defined(__GLIBC__)
    if (const char *saved = std::getenv(savedVariable)) {
        restore(saved);
        return;
    }
    const char *current = std::getenv(tunablesVariable);
    const std::string saved = current ? std::string("set:") + current : std::string("unset");
    const std::string tunables =
        current && *current ? std::string(current) + ':' + noThreadCaches : noThreadCaches;
    setenv(savedVariable, saved.c_str(), 1);
    setenv(tunablesVariable, tunables.c_str(), 1);
    execv("/proc/self/exe", argv);
    restore(saved);
#else
    (void)argv;
#endif
}

} // namespace quillmere::ThreadCaches
