#pragma once

#include "core/model/tornresponse.h"
#include "core/state/timedalert.h"

#include <QDateTime>
#include <QList>
#include <QStringList>

#include <array>

namespace quillmere {

// What can warn ahead of its end, each with a lead time chosen in the settings.
enum class LeadWarning { drug, medical, booster, release };

inline constexpr std::array allLeadWarnings{LeadWarning::drug, LeadWarning::medical,
                                            LeadWarning::booster, LeadWarning::release};
// The lead times offered, in minutes; 0 is off.
inline constexpr std::array leadWarningMinutes{0, 1, 5, 10, 15};

// Minutes ahead for each warning; 0 is off.
struct LeadWarningSettings {
    int drug = 0;
    int medical = 0;
    int booster = 0;
    int release = 0;
    int minutes(LeadWarning warning) const;
    bool operator==(const LeadWarningSettings &) const = default;
};

QString leadWarningIdentifier(LeadWarning warning);
QStringList leadWarningIdentifiers();

// The warnings still ahead for this reply: a cooldown ends `cooldowns.*` seconds after
// `receivedAt`, a hospital or jail stay at `status.until`. A warning whose moment is not after
// `now` is left out, as is one for something already over.
QList<TimedAlert> planLeadWarnings(const TornResponse &reply, const LeadWarningSettings &settings,
                                   const QDateTime &receivedAt, const QDateTime &now);

} // namespace quillmere
