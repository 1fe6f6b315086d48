#include "core/forward/forwardtarget.h"

#include <QHostAddress>
#include <QRegularExpression>

namespace quillmere {

namespace {

bool isDiscordHost(const QString &host) {
    static const QStringList hosts{QStringLiteral("discord.com"), QStringLiteral("discordapp.com"),
                                   QStringLiteral("ptb.discord.com"),
                                   QStringLiteral("canary.discord.com")};
    return hosts.contains(host);
}

ForwardAddressCheck refused(const QString &why) {
    return {std::nullopt, why};
}

} // namespace

bool isLoopbackHost(const QString &host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

ForwardAddressCheck checkForwardAddress(const QString &text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return refused(QStringLiteral("Enter an ntfy topic or a Discord webhook address"));
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return refused(QStringLiteral("Not a valid address"));
    const QString scheme = url.scheme().toLower();
    const bool loopback = isLoopbackHost(url.host());
    if (scheme != QLatin1String("https") && !(scheme == QLatin1String("http") && loopback))
        return refused(QStringLiteral("The address must start with https://"));
    if (!url.userInfo().isEmpty())
        return refused(QStringLiteral("Put the access token in its own field, not in the address"));
    if (url.hasQuery() || url.hasFragment())
        return refused(QStringLiteral("The address must not have a query or fragment"));

    const QString path = url.path(QUrl::FullyEncoded);
    if (isDiscordHost(url.host().toLower())) {
        static const QRegularExpression webhook(
            QStringLiteral("^/api/webhooks/[0-9]{1,25}/[A-Za-z0-9_-]{1,200}/?$"));
        if (!webhook.match(path).hasMatch())
            return refused(QStringLiteral("Not a Discord webhook address"));
        return {ForwardTarget{ForwardKind::discord, url}, QString()};
    }
    // ntfy's topic names: letters, digits, - and _, up to 64.
    static const QRegularExpression topic(QStringLiteral("^(/[^/?#]+)*/[A-Za-z0-9_-]{1,64}$"));
    if (!topic.match(path).hasMatch())
        return refused(QStringLiteral("The address must end in a topic name, like "
                                      "https://ntfy.sh/my-topic"));
    return {ForwardTarget{ForwardKind::ntfy, url}, QString()};
}

} // namespace quillmere
