#pragma once

#include <QDateTime>
#include <QStringList>
#include <QTime>
#include <QTimeZone>

namespace quillmere {

// A daily range of local time during which notifications wait. It crosses midnight when the
// start is later than the end; an equal start and end is an empty range (never quiet).
struct QuietHours {
    bool enabled = false;
    QTime start{23, 0};
    QTime end{7, 0};
    bool operator==(const QuietHours &) const = default;
};

// The range is entered at each day's start and left at each day's end, both read in `zone`; a
// moment is quiet when the last of these passed was a start. So a day whose clocks skip an
// hour (a boundary inside it happens when the clocks jump) or repeat one (the first pass
// counts) still has exactly one start and one end.
bool isQuietAt(const QuietHours &hours, const QDateTime &instant, const QTimeZone &zone);

// The first moment after `instant` at which the range is left; invalid when it is empty or
// switched off.
QDateTime quietHoursEndAfter(const QuietHours &hours, const QDateTime &instant,
                             const QTimeZone &zone);

// What the summary lists at most; the rest is told as a count.
inline constexpr int summaryListLimit = 5;

// "Energy 100%, Landed in Japan, … (8 in all)": each title once, in the order first held.
QString quietHoursSummaryBody(const QStringList &titles);

} // namespace quillmere
