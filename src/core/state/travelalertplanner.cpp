#include "core/state/travelalertplanner.h"

#include <QtNumeric>

namespace quillmere {

QString travelAlertTimeText(qint64 secondsBefore) {
    if (secondsBefore >= 60) {
        QString text = QString::number(secondsBefore / 60) + QLatin1String(" minute");
        if (secondsBefore >= 120)
            text += QLatin1Char('s');
        return text;
    }
    return QString::number(secondsBefore) + QLatin1String(" seconds");
}

QList<PlannedAlert> planTravelAlerts(const Travel &travel,
                                     const QList<TravelNotificationSetting> &settings,
                                     const QDateTime &now) {
    QList<PlannedAlert> alerts;
    const std::optional<QDateTime> arrival = travel.arrivalDate();
    if (!arrival)
        return alerts;
    const QString destination = travel.destination.value_or(QStringLiteral("your destination"));
    const qint64 arrivalMSecs = arrival->toMSecsSinceEpoch();
    const qint64 nowMSecs = now.toMSecsSinceEpoch();
    for (const TravelNotificationSetting &setting : settings) {
        if (!setting.enabled)
            continue;
        // Hand-edited settings may hold any number; one that does not fit is never due.
        qint64 offsetMSecs = 0;
        qint64 alertMSecs = 0;
        if (qMulOverflow(setting.secondsBefore, qint64(1000), &offsetMSecs) ||
            qSubOverflow(arrivalMSecs, offsetMSecs, &alertMSecs))
            continue;
        if (alertMSecs <= nowMSecs)
            continue;
        alerts.append(PlannedAlert{
            QStringLiteral("Landing Soon!"),
            QLatin1String("You will arrive in ") + destination + QLatin1String(" in ") +
                travelAlertTimeText(setting.secondsBefore),
            QDateTime::fromMSecsSinceEpoch(alertMSecs, Qt::UTC), setting.alertIdentifier()});
    }
    return alerts;
}

} // namespace quillmere
