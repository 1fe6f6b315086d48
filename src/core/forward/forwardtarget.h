#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace quillmere {

// Where alerts go when forwarded: an ntfy topic (the public server or a self-hosted one) or a
// Discord webhook, told apart by the address.
enum class ForwardKind { ntfy, discord };

struct ForwardTarget {
    ForwardKind kind = ForwardKind::ntfy;
    QUrl url;
    bool operator==(const ForwardTarget &) const = default;
};

struct ForwardAddressCheck {
    std::optional<ForwardTarget> target;
    // Why the address is refused; empty when it is accepted.
    QString error;
};

// Accepts https:// addresses, and http:// only for loopback hosts. A Discord host must carry a
// webhook path; any other address must end in an ntfy topic name. Addresses with a user name or
// password, a query or a fragment are refused (a token has its own field).
ForwardAddressCheck checkForwardAddress(const QString &text);

// localhost, 127.0.0.0/8 and ::1.
bool isLoopbackHost(const QString &host);

} // namespace quillmere
