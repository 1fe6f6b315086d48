#pragma once

#include "core/model/notificationtype.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace quillmere {

// A notification the app raised, as the alerts list keeps it.
struct RecentAlert {
    QString title;
    QString body;
    NotificationType type = NotificationType::energy;
    // What a click on the notification opens.
    QUrl page;
    QDateTime at;
    bool operator==(const RecentAlert &) const = default;
};

// The stored form: `{"alerts": [{title, body, type, page, at}, ...]}`, newest first, `at` in
// ISO 8601 UTC.
QByteArray recentAlertsToJson(const QList<RecentAlert> &alerts);
// Reads the stored form; entries that do not read are skipped, as is a page that is not a web
// address (the file is outside input and a click hands the page to a browser). Nothing, with
// `error` set, when the document itself is not that form.
std::optional<QList<RecentAlert>> recentAlertsFromJson(const QByteArray &bytes, QString *error);

// "just now" under a minute, then "5m ago", "3h ago", "2d ago". A moment ahead of `now` (the
// clock was set back) reads as just now.
QString timeAgoText(const QDateTime &at, const QDateTime &now);

} // namespace quillmere
