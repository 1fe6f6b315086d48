#pragma once

#include "core/services/networksession.h"

#include <QDateTime>
#include <QJsonObject>

namespace quillmere {

class Clock;

// Answers every request of the demo from the sample replies built into the program, with their
// times moved to the present: the flight is always under way or just landed, the chain keeps
// running, cooldowns run out, and energy fills and is spent again every other minute so a
// notification comes once a minute. Nothing leaves the machine.
class DemoNetworkSession final : public NetworkSession {
public:
    explicit DemoNetworkSession(const Clock &clock);

    void get(const NetworkRequest &request, QObject *context, Completion done) override;

    // The sample user reply as it reads at `now`.
    QJsonObject userReply(const QDateTime &now) const;
    QJsonObject factionReply(const QDateTime &now) const;
    // The market of one item: each sample item has listings of its own.
    QJsonObject marketReply(qint64 itemId) const;

private:
    qint64 secondsSinceStart(const QDateTime &now) const;

    const Clock &m_clock;
    QDateTime m_start;
    QJsonObject m_user;
    QJsonObject m_faction;
    QJsonObject m_market;
};

} // namespace quillmere
