#include "core/api/qtwebposter.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <memory>

namespace quillmere {

namespace {

// Only a short answer is ever read; a server sending more is cut off there.
constexpr qint64 bodyLimit = 64 * 1024;

bool sameOrigin(const QUrl &from, const QUrl &to) {
    return from.scheme() == to.scheme() &&
           from.host().compare(to.host(), Qt::CaseInsensitive) == 0 &&
           from.port(from.scheme() == QLatin1String("https") ? 443 : 80) ==
               to.port(to.scheme() == QLatin1String("https") ? 443 : 80);
}

// Qt's own error strings name the address, which holds the webhook's token.
QString describe(QNetworkReply::NetworkError error, bool redirectRefused) {
    if (redirectRefused)
        return QStringLiteral("redirected to another host");
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("connection refused");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("host not found");
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
        return QStringLiteral("timed out");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("secure connection failed");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("connection closed");
    default:
        return QStringLiteral("network error");
    }
}

} // namespace

QtWebPoster::QtWebPoster(std::chrono::milliseconds timeout)
    : m_timeout(timeout) {}

QtWebPoster::~QtWebPoster() = default;

void QtWebPoster::post(const OutgoingPost &post, QObject *context, Completion done) {
    if (!context)
        return;
    if (!m_manager) {
        m_manager = std::make_unique<QNetworkAccessManager>();
        m_manager->setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
    }
    QNetworkRequest request(post.url);
    request.setTransferTimeout(int(m_timeout.count()));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    for (const auto &[name, value] : post.headers)
        request.setRawHeader(name, value);
    QNetworkReply *reply = m_manager->post(request, post.body);

    auto redirectRefused = std::make_shared<bool>(false);
    const QUrl origin = post.url;
    QObject::connect(reply, &QNetworkReply::redirected, reply,
                     [reply, origin, redirectRefused](const QUrl &to) {
                         if (sameOrigin(origin, origin.resolved(to))) {
                             Q_EMIT reply->redirectAllowed();
                             return;
                         }
                         *redirectRefused = true;
                         reply->abort();
                     });
    QObject::connect(context, &QObject::destroyed, reply, &QNetworkReply::abort);
    QPointer<QObject> receiver(context);
    QObject::connect(reply, &QNetworkReply::finished, reply,
                     [reply, receiver, redirectRefused, done = std::move(done)] {
                         reply->deleteLater();
                         if (!receiver)
                             return;
                         NetworkResult result;
                         const QVariant status =
                             reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
                         if (status.isValid() && !*redirectRefused) {
                             result.ok = true;
                             result.httpStatus = status.toInt();
                             result.body = reply->read(bodyLimit);
                         } else {
                             result.errorDescription = describe(reply->error(), *redirectRefused);
                         }
                         done(result);
                     });
}

} // namespace quillmere
