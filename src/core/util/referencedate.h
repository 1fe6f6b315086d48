#pragma once

#include <QDateTime>

namespace quillmere {

// Instants in the stored settings documents are seconds (with fraction) since
// 2001-01-01 00:00:00 UTC, so documents written by earlier versions stay readable.
double toReferenceSeconds(const QDateTime &instant);
// Millisecond precision. Gives an invalid QDateTime for NaN, infinities and values too far out to
// be a real instant.
QDateTime fromReferenceSeconds(double seconds);

} // namespace quillmere
