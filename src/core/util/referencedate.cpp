#include "core/util/referencedate.h"

#include <cmath>

namespace quillmere {

namespace {
// 2001-01-01T00:00:00Z in Unix milliseconds.
constexpr qint64 referenceEpochMSecs = Q_INT64_C(978307200000);
// About 285,000 years either side: far beyond any real instant, well inside qint64 milliseconds.
constexpr double maxReferenceSeconds = 9.0e12;
} // namespace

double toReferenceSeconds(const QDateTime &instant) {
    return double(instant.toMSecsSinceEpoch() - referenceEpochMSecs) / 1000.0;
}

QDateTime fromReferenceSeconds(double seconds) {
    if (!std::isfinite(seconds) || std::fabs(seconds) > maxReferenceSeconds)
        return {};
    const qint64 msecs = std::llround(seconds * 1000.0);
    return QDateTime::fromMSecsSinceEpoch(msecs + referenceEpochMSecs, Qt::UTC);
}

} // namespace quillmere
