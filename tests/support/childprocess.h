#pragma once

#include <QByteArray>

#include <functional>
#include <optional>

#include <sys/resource.h>

namespace quillmere {

// Runs `work` in a forked child after `prepare` (there), and gives what it returned; nullopt
// when the child could not be prepared or did not finish cleanly.
std::optional<QByteArray> inChild(const std::function<bool()> &prepare,
                                  const std::function<QByteArray()> &work);

// As on a full disk: no file may grow beyond `limit` bytes (with SIGXFSZ ignored a write past
// the limit fails with EFBIG).
std::optional<QByteArray> withFileSizeLimit(rlim_t limit, const std::function<QByteArray()> &work);

// As a process whom file permissions bind: root reads anything, so the child gives up the
// capabilities that let it pass over permissions (a no-op for any other user).
std::optional<QByteArray> boundByPermissions(const std::function<QByteArray()> &work);

} // namespace quillmere
