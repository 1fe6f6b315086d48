#include "core/state/leadwarnings.h"

#include <QTimeZone>

namespace quillmere {

namespace {

QString minutesText(int minutes) {
    return QString::number(minutes) + QStringLiteral(" min");
}

void addWarning(QList<TimedAlert> &alerts, LeadWarning warning, const QString &title,
                const QString &body, NotificationType type, const QDateTime &end, int minutes,
                const QDateTime &now) {
    if (minutes <= 0 || !end.isValid() || end <= now)
        return;
    const QDateTime at = end.addSecs(-qint64(minutes) * 60);
    if (at <= now)
        return;
    alerts.append({leadWarningIdentifier(warning), title + minutesText(minutes), body, type, at});
}

} // namespace

int LeadWarningSettings::minutes(LeadWarning warning) const {
    switch (warning) {
    case LeadWarning::drug:
        return drug;
    case LeadWarning::medical:
        return medical;
    case LeadWarning::booster:
        return booster;
    case LeadWarning::release:
        return release;
    }
    return 0;
}

QString leadWarningIdentifier(LeadWarning warning) {
    switch (warning) {
    case LeadWarning::drug:
        return QStringLiteral("lead_drug");
    case LeadWarning::medical:
        return QStringLiteral("lead_medical");
    case LeadWarning::booster:
        return QStringLiteral("lead_booster");
    case LeadWarning::release:
        return QStringLiteral("lead_release");
    }
    return {};
}

QStringList leadWarningIdentifiers() {
    QStringList identifiers;
    for (const LeadWarning warning : allLeadWarnings)
        identifiers.append(leadWarningIdentifier(warning));
    return identifiers;
}

QList<TimedAlert> planLeadWarnings(const TornResponse &reply, const LeadWarningSettings &settings,
                                   const QDateTime &receivedAt, const QDateTime &now) {
    QList<TimedAlert> alerts;
    if (reply.cooldowns && receivedAt.isValid()) {
        const Cooldowns &c = *reply.cooldowns;
        const auto end = [&receivedAt](qint64 seconds) {
            return seconds > 0 ? receivedAt.addSecs(seconds) : QDateTime();
        };
        addWarning(alerts, LeadWarning::drug, QStringLiteral("Drug Cooldown Ends in "),
                   QStringLiteral("Your drug cooldown is nearly over"),
                   NotificationType::cooldownEnding, end(c.drug), settings.drug, now);
        addWarning(alerts, LeadWarning::medical, QStringLiteral("Medical Cooldown Ends in "),
                   QStringLiteral("Your medical cooldown is nearly over"),
                   NotificationType::cooldownEnding, end(c.medical), settings.medical, now);
        addWarning(alerts, LeadWarning::booster, QStringLiteral("Booster Cooldown Ends in "),
                   QStringLiteral("Your booster cooldown is nearly over"),
                   NotificationType::cooldownEnding, end(c.booster), settings.booster, now);
    }
    if (reply.status && !reply.status->isOkay() &&
        (reply.status->isInHospital() || reply.status->isInJail()) && reply.status->until) {
        const bool hospital = reply.status->isInHospital();
        addWarning(alerts, LeadWarning::release,
                   hospital ? QStringLiteral("Out of Hospital in ")
                            : QStringLiteral("Out of Jail in "),
                   hospital ? QStringLiteral("Your hospital stay is nearly over")
                            : QStringLiteral("Your jail time is nearly over"),
                   NotificationType::releaseSoon,
                   QDateTime::fromSecsSinceEpoch(*reply.status->until, QTimeZone::utc()),
                   settings.release, now);
    }
    return alerts;
}

} // namespace quillmere
