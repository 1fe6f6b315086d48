#include "core/state/catalogschedule.h"

namespace quillmere {

namespace {

bool within(const QDateTime &since, const QDateTime &now, qint64 seconds) {
    if (!since.isValid())
        return false;
    const qint64 age = since.secsTo(now);
    return age >= 0 && age < seconds;
}

} // namespace

bool catalogFetchDue(const QDateTime &fetchedAt, const QDateTime &failedAt, const QDateTime &now) {
    using std::chrono::seconds;
    if (within(fetchedAt, now, seconds(catalogRefreshAge).count()))
        return false;
    return !within(failedAt, now, seconds(catalogRetryAfterFailure).count());
}

} // namespace quillmere
