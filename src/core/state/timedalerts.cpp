#include "core/state/timedalerts.h"

#include "core/services/notifier.h"

namespace quillmere {

namespace {

bool closeEnough(const TimedAlert &a, const TimedAlert &b) {
    return a.title == b.title && a.body == b.body && a.type == b.type &&
           qAbs(a.at.secsTo(b.at)) <= TimedAlerts::tolerance.count();
}

} // namespace

void TimedAlerts::apply(const QStringList &identifiers, const QList<TimedAlert> &wanted) {
    QStringList withdraw;
    for (const QString &identifier : identifiers) {
        const auto found = std::find_if(wanted.cbegin(), wanted.cend(), [&](const TimedAlert &a) {
            return a.identifier == identifier;
        });
        const bool settled = m_settled.contains(identifier);
        const auto current = m_scheduled.constFind(identifier);
        if (found != wanted.cend()) {
            if (current == m_scheduled.cend() || !closeEnough(*current, *found)) {
                m_notifier.scheduleNotification(found->title, found->body, found->type, found->at,
                                                found->identifier);
                m_scheduled.insert(identifier, *found);
            }
        } else if (current != m_scheduled.cend() || !settled) {
            withdraw.append(identifier);
            m_scheduled.remove(identifier);
        }
        if (!settled)
            m_settled.append(identifier);
    }
    if (!withdraw.isEmpty())
        m_notifier.withdrawNotifications(withdraw);
}

} // namespace quillmere
