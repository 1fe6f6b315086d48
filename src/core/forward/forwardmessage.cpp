#include "core/forward/forwardmessage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace quillmere {

namespace {

// Discord refuses longer messages.
constexpr qsizetype discordLimit = 2000;

QString joinedBody(const QList<ForwardedAlert> &alerts) {
    if (alerts.size() == 1)
        return alerts.first().body;
    QStringList lines;
    for (const ForwardedAlert &alert : alerts)
        lines.append(alert.body.isEmpty() ? alert.title
                                          : alert.title + QStringLiteral(": ") + alert.body);
    return lines.join(QLatin1Char('\n'));
}

QString joinedTitle(const QList<ForwardedAlert> &alerts) {
    if (alerts.size() == 1)
        return alerts.first().title;
    return QStringLiteral("%1 Quillmere alerts").arg(alerts.size());
}

OutgoingPost ntfyPost(const QUrl &topicUrl, const QList<ForwardedAlert> &alerts,
                      const QString &token) {
    QUrl root = topicUrl;
    QString path = topicUrl.path();
    const QString topic = path.section(QLatin1Char('/'), -1);
    path.chop(topic.size());
    root.setPath(path.isEmpty() ? QStringLiteral("/") : path);

    QJsonArray tags;
    for (const ForwardedAlert &alert : alerts) {
        if (!alert.type)
            continue;
        const QString tag = toString(*alert.type);
        if (!tags.contains(tag))
            tags.append(tag);
    }
    QJsonObject message{{QStringLiteral("topic"), topic},
                        {QStringLiteral("title"), joinedTitle(alerts)},
                        {QStringLiteral("message"), joinedBody(alerts)},
                        {QStringLiteral("tags"), tags}};
    for (const ForwardedAlert &alert : alerts) {
        if (alert.page.isValid()) {
            message.insert(QStringLiteral("click"), alert.page.toString(QUrl::FullyEncoded));
            break;
        }
    }
    OutgoingPost post{root,
                      {{"Content-Type", "application/json"}},
                      QJsonDocument(message).toJson(QJsonDocument::Compact)};
    if (!token.isEmpty())
        post.headers.append({"Authorization", "Bearer " + token.toUtf8()});
    return post;
}

OutgoingPost discordPost(const QUrl &webhook, const QList<ForwardedAlert> &alerts) {
    QStringList parts;
    for (const ForwardedAlert &alert : alerts)
        parts.append(QStringLiteral("**%1**\n%2").arg(alert.title, alert.body).trimmed());
    QString content = parts.join(QStringLiteral("\n\n"));
    if (content.size() > discordLimit)
        content = content.left(discordLimit - 1) + QChar(0x2026);
    const QJsonObject message{
        {QStringLiteral("content"), content},
        // A player name in a body must never ping anyone.
        {QStringLiteral("allowed_mentions"), QJsonObject{{QStringLiteral("parse"), QJsonArray()}}}};
    return {webhook,
            {{"Content-Type", "application/json"}},
            QJsonDocument(message).toJson(QJsonDocument::Compact)};
}

} // namespace

OutgoingPost forwardPost(const ForwardTarget &target, const QList<ForwardedAlert> &alerts,
                         const QString &token) {
    switch (target.kind) {
    case ForwardKind::discord:
        return discordPost(target.url, alerts);
    case ForwardKind::ntfy:
        break;
    }
    return ntfyPost(target.url, alerts, token);
}

ForwardedAlert testAlert() {
    return {QStringLiteral("Quillmere test alert"),
            QStringLiteral("Alerts from Quillmere will arrive here."), std::nullopt, QUrl()};
}

} // namespace quillmere
