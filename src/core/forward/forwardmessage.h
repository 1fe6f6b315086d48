#pragma once

#include "core/forward/forwardtarget.h"
#include "core/model/notificationtype.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <optional>

namespace quillmere {

// One notification as it is forwarded: what the desktop showed, its kind and the page a click
// opens.
struct ForwardedAlert {
    QString title;
    QString body;
    std::optional<NotificationType> type; // none for the test alert
    QUrl page;
    bool operator==(const ForwardedAlert &) const = default;
};

// An HTTP POST, ready to send.
struct OutgoingPost {
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
};

// The message for `alerts` (at least one, oldest first) to `target`. ntfy gets its JSON form,
// posted to the server's root, with the title, the body, the first alert's page as the click
// target and a tag per kind; a token goes in as a bearer token. Discord gets "**Title**" and the
// body of each, with every mention switched off.
OutgoingPost forwardPost(const ForwardTarget &target, const QList<ForwardedAlert> &alerts,
                         const QString &token = QString());

// What "Send Test" sends.
ForwardedAlert testAlert();

} // namespace quillmere
