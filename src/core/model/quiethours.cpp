#include "core/model/quiethours.h"

namespace quillmere {

namespace {

// The moment a day's boundary happens: a local time the clocks skipped over happens when they
// jump, and a repeated one the first time.
QDateTime boundaryOn(const QDate &day, const QTime &time, const QTimeZone &zone) {
    const QDateTime at(day, time, zone);
    if (at.isValid() && at.time() == time && at.date() == day) {
        // Of a repeated time take the first pass: an hour earlier may read the same.
        const QDateTime earlier = at.addSecs(-3600);
        if (earlier.time() == time && earlier.date() == day)
            return earlier;
        return at;
    }
    // Skipped: it happens at the jump that passed over it. Local times are compared as if UTC.
    const QDateTime wanted(day, time, QTimeZone::utc());
    const QDateTime from(day.addDays(-1), QTime(0, 0), QTimeZone::utc());
    for (const QTimeZone::OffsetData &change : zone.transitions(from, from.addDays(3))) {
        const QDateTime instant = change.atUtc.toUTC();
        const QDateTime before = instant.addSecs(zone.offsetFromUtc(instant.addSecs(-1)));
        const QDateTime after = instant.addSecs(change.offsetFromUtc);
        if (before <= wanted && wanted < after)
            return instant;
    }
    return at;
}

// The day's boundaries around `instant`, enough for any offset change.
QList<QDateTime> boundaries(const QTime &time, const QDateTime &instant, const QTimeZone &zone) {
    const QDate day = instant.toTimeZone(zone).date();
    return {boundaryOn(day.addDays(-1), time, zone), boundaryOn(day, time, zone),
            boundaryOn(day.addDays(1), time, zone)};
}

QDateTime lastAtOrBefore(const QTime &time, const QDateTime &instant, const QTimeZone &zone) {
    QDateTime found;
    for (const QDateTime &at : boundaries(time, instant, zone)) {
        if (at <= instant && (!found.isValid() || at > found))
            found = at;
    }
    return found;
}

bool usable(const QuietHours &hours) {
    return hours.enabled && hours.start.isValid() && hours.end.isValid() &&
           hours.start != hours.end;
}

} // namespace

bool isQuietAt(const QuietHours &hours, const QDateTime &instant, const QTimeZone &zone) {
    if (!usable(hours) || !instant.isValid())
        return false;
    const QDateTime started = lastAtOrBefore(hours.start, instant, zone);
    const QDateTime ended = lastAtOrBefore(hours.end, instant, zone);
    return started.isValid() && (!ended.isValid() || started > ended);
}

QDateTime quietHoursEndAfter(const QuietHours &hours, const QDateTime &instant,
                             const QTimeZone &zone) {
    if (!usable(hours) || !instant.isValid())
        return {};
    QDateTime found;
    for (const QDateTime &at : boundaries(hours.end, instant, zone)) {
        if (at > instant && (!found.isValid() || at < found))
            found = at;
    }
    return found.toUTC();
}

QString quietHoursSummaryBody(const QStringList &titles) {
    QStringList unique;
    for (const QString &title : titles) {
        if (!unique.contains(title))
            unique.append(title);
    }
    if (unique.size() <= summaryListLimit)
        return unique.join(QStringLiteral(", "));
    return unique.first(summaryListLimit).join(QStringLiteral(", ")) + QStringLiteral(", … (") +
           QString::number(unique.size()) + QStringLiteral(" in all)");
}

} // namespace quillmere
