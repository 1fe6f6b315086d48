/*
 * Runs test work in a forked child, so that limits and dropped privileges end with that process.
 * The answer comes back through a pipe, and the exit status tells whether it is complete.
 */
#include "support/childprocess.h"

#include <csignal>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quillmere {

std::optional<QByteArray> inChild(const std::function<bool()> &prepare,
                                  const std::function<QByteArray()> &work) {
    int channel[2];
    if (pipe(channel) != 0)
        return std::nullopt;
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        if (!prepare())
            _exit(2);
        const QByteArray answer = work();
        const bool sent =
            write(channel[1], answer.constData(), size_t(answer.size())) == ssize_t(answer.size());
        _exit(sent ? 0 : 3);
    }
    // The parent's copy of the write end must be closed, or the read loop would never see the end
    // of the data.
    close(channel[1]);
    QByteArray answer;
    char buffer[512];
    // Reading comes before waitpid because a child with more to send than the pipe holds blocks
    // until someone reads.
    for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;)
        answer.append(buffer, n);
    close(channel[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return std::nullopt;
    return answer;
}

std::optional<QByteArray> withFileSizeLimit(rlim_t limit, const std::function<QByteArray()> &work) {
    return inChild(
        [limit] {
            // The signal's default action would kill the child at the limit.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit bound{limit, limit};
            return setrlimit(RLIMIT_FSIZE, &bound) == 0;
        },
        work);
}

std::optional<QByteArray> boundByPermissions(const std::function<QByteArray()> &work) {
    return inChild(
        [] {
            __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
            __user_cap_data_struct data[2]{};
            if (syscall(SYS_capget, &header, data) != 0)
                return false;
            for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
                // Each word holds 32 capabilities: number 1 is bit 1 of word 0. The others stay as
                // capget reported them.
                data[capability / 32].effective &= ~(1u << (capability % 32));
                data[capability / 32].permitted &= ~(1u << (capability % 32));
            }
            return syscall(SYS_capset, &header, data) == 0;
        },
        work);
}

} // namespace quillmere
