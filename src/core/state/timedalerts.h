#pragma once

#include "core/state/timedalert.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <chrono>

namespace quillmere {

class Notifier;

// Keeps the notifier's scheduled alerts of one kind in line with the latest plan, which is made
// again from every reply. An alert is scheduled again only when its texts changed or its moment
// moved by more than `tolerance`: the game counts times from a reply it may have cached, so each
// reply moves the same moment by a few seconds, and rewriting the pending alerts every poll
// would gain nothing.
class TimedAlerts final {
public:
    static constexpr std::chrono::seconds tolerance{60};

    explicit TimedAlerts(Notifier &notifier)
        : m_notifier(notifier) {}

    // `identifiers` are every identifier this plan may use; `wanted` the alerts it wants now.
    // Those not wanted are withdrawn: all of them the first time, as a plan from before a
    // restart may still be pending, and afterwards the ones this object scheduled.
    void apply(const QStringList &identifiers, const QList<TimedAlert> &wanted);
    // What was last scheduled under each identifier and is not withdrawn.
    const QHash<QString, TimedAlert> &scheduled() const { return m_scheduled; }

private:
    Notifier &m_notifier;
    QHash<QString, TimedAlert> m_scheduled;
    QStringList m_settled;
};

} // namespace quillmere
