#include "core/api/qtnetworksession.h"

#include "core/util/logging.h"

#include <QCoreApplication>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>

namespace quillmere {

namespace {

struct Transfer {
    QByteArray body;
    bool tooLarge = false;
    bool abandoned = false;
    bool redirectRefused = false;
    // Where the request has been sent so far, to end a redirect loop when it comes round.
    QList<QUrl> visited;
    bool tooManyRedirects = false;
};

// Every hop carries the key again and spends the request allowance, so a loop ends as soon as it
// comes round (Qt's own handling ends one with no error and a status of 100) and a chain soon.
constexpr int maximumRedirects = 5;

QUrl normalised(const QUrl &url) {
    return url.adjusted(QUrl::NormalizePathSegments | QUrl::RemoveFragment);
}

int effectivePort(const QUrl &url) {
    const QString scheme = url.scheme().toLower();
    return url.port(scheme == QLatin1String("https")  ? 443
                    : scheme == QLatin1String("http") ? 80
                                                      : -1);
}

// Addresses carry the key, so a redirect may only move within the server it was sent to.
bool sameOrigin(const QUrl &from, const QUrl &to) {
    return from.scheme().compare(to.scheme(), Qt::CaseInsensitive) == 0 &&
           from.host().compare(to.host(), Qt::CaseInsensitive) == 0 &&
           effectivePort(from) == effectivePort(to);
}

// Errors of the transport itself. An HTTP error status (403, 404, 500, ...) maps to a content or
// server error and still carries a complete reply.
bool isTransportFailure(QNetworkReply::NetworkError error) {
    const int code = int(error);
    return (code >= 1 && code <= 99) || error == QNetworkReply::ProtocolFailure ||
           error == QNetworkReply::ProtocolUnknownError;
}

// Some of Qt's error texts quote the address, which holds the key.
QString scrubbed(QString text, const QUrl &url) {
    const QString masked = redactedUrl(url);
    for (const QString &form :
         {url.toString(QUrl::FullyEncoded), url.toString(), url.toDisplayString()}) {
        if (!form.isEmpty())
            text.replace(form, masked);
    }
    const QUrlQuery query(url);
    for (const QUrl::ComponentFormattingOption format : {QUrl::FullyEncoded, QUrl::FullyDecoded}) {
        const QString key = query.queryItemValue(QStringLiteral("key"), format);
        if (!key.isEmpty())
            text.replace(key, QStringLiteral("***"));
    }
    return text;
}

// Moves what has arrived into the body, or gives up once the body would pass the cap.
void drain(QNetworkReply *reply, Transfer &transfer, qint64 cap) {
    if (transfer.tooLarge || transfer.abandoned || !reply->isOpen())
        return;
    if (transfer.body.size() + reply->bytesAvailable() > cap) {
        transfer.tooLarge = true;
        transfer.body.clear();
        if (reply->isRunning())
            reply->abort();
        return;
    }
    // Straight into the body, which is already sized when the length was announced.
    const qint64 available = reply->bytesAvailable();
    if (available <= 0)
        return;
    const qsizetype before = transfer.body.size();
    if (before + available > transfer.body.capacity())
        transfer.body.reserve(
            std::max<qsizetype>(before + available, 2 * transfer.body.capacity()));
    transfer.body.resize(before + available);
    const qint64 got = reply->read(transfer.body.data() + before, available);
    transfer.body.resize(before + std::max<qint64>(got, 0));
}

// Qt ends a reply whose connection closed mid-body as complete when the close is read together
// with the last bytes, whatever length was announced; an uncompressed body shorter than its
// Content-Length never arrived whole.
bool cutShort(QNetworkReply *reply, const Transfer &transfer) {
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
    if (!length.isValid() || !(encoding.isEmpty() || encoding == "identity"))
        return false;
    return transfer.body.size() < length.toLongLong();
}

NetworkResult resultOf(QNetworkReply *reply, const Transfer &transfer, const QUrl &url) {
    NetworkResult result;
    if (transfer.redirectRefused) {
        result.errorDescription =
            QCoreApplication::translate("QtNetworkSession", "Redirect to another host refused");
        return result;
    }
    if (transfer.tooManyRedirects || reply->error() == QNetworkReply::TooManyRedirectsError) {
        result.errorDescription =
            QCoreApplication::translate("QtNetworkSession", "Too many redirects");
        return result;
    }
    if (transfer.tooLarge) {
        result.errorDescription =
            QCoreApplication::translate("QtNetworkSession", "The reply is too large.");
        return result;
    }
    const QNetworkReply::NetworkError error = reply->error();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A 1xx status is never a final answer: Qt reports one when no reply was read at all.
    const bool finalStatus = status.isValid() && status.toInt() >= 200;
    // A success status with an error: Qt gave up on the body itself, as it does when a
    // compressed reply inflates far beyond its size (its guard against compression bombs).
    const bool bodyLost = finalStatus && status.toInt() / 100 == 2 &&
                          error != QNetworkReply::NoError && !isTransportFailure(error);
    if (finalStatus && !bodyLost && !isTransportFailure(error) && cutShort(reply, transfer)) {
        result.errorDescription =
            QCoreApplication::translate("QtNetworkSession", "The reply was cut off.");
        return result;
    }
    if (finalStatus && !bodyLost && !isTransportFailure(error)) {
        result.ok = true;
        result.httpStatus = status.toInt();
        result.body = transfer.body;
        return result;
    }
    if (bodyLost) {
        // Qt's own text here ends in an empty reason.
        result.errorDescription =
            QCoreApplication::translate("QtNetworkSession", "The reply could not be read.");
    } else if (error == QNetworkReply::OperationCanceledError ||
               error == QNetworkReply::TimeoutError) {
        // Our own aborts are handled above, so a cancel here is the transfer timeout firing.
        result.errorDescription =
            QCoreApplication::translate("QtNetworkSession", "The request timed out.");
    } else if (error == QNetworkReply::NoError) {
        result.errorDescription = QCoreApplication::translate(
            "QtNetworkSession", "The server did not send an HTTP reply.");
    } else {
        result.errorDescription = scrubbed(reply->errorString(), url);
    }
    return result;
}

} // namespace

QtNetworkSession::QtNetworkSession(qint64 maxBodySize)
    : m_manager(std::make_unique<QNetworkAccessManager>())
    , m_maxBodySize(maxBodySize) {
    m_manager->setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
}

QtNetworkSession::~QtNetworkSession() = default;

void QtNetworkSession::get(const NetworkRequest &request, QObject *context, Completion done) {
    Q_ASSERT(context);
    if (!context)
        return;

    QNetworkRequest networkRequest(request.url);
    networkRequest.setTransferTimeout(int(request.timeout.count()));
    networkRequest.setMaximumRedirectsAllowed(maximumRedirects + 1);
    if (request.ignoreCache) {
        networkRequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                                    QNetworkRequest::AlwaysNetwork);
        networkRequest.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    }

    QNetworkReply *reply = m_manager->get(networkRequest);
    auto transfer = std::make_shared<Transfer>();
    transfer->visited.append(normalised(request.url));
    const qint64 cap = m_maxBodySize;
    QPointer<QObject> receiver(context);
    const QUrl url = request.url;

    // The transfer timeout restarts on every byte, so a server trickling data could hold a
    // request open for ever; a deadline for the whole request ends it (reported as timed out).
    auto *deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    deadline->start(request.timeout * 2);

    // Read as it arrives, so an oversized reply is dropped before it fills memory.
    QObject::connect(reply, &QNetworkReply::readyRead, reply,
                     [reply, transfer, cap] { drain(reply, *transfer, cap); });
    QObject::connect(reply, &QNetworkReply::redirected, reply,
                     [reply, transfer, url](const QUrl &to) {
                         if (sameOrigin(url, to)) {
                             const QUrl next = normalised(to);
                             if (transfer->visited.contains(next) ||
                                 transfer->visited.size() > maximumRedirects) {
                                 transfer->tooManyRedirects = true;
                                 reply->abort();
                                 return;
                             }
                             transfer->visited.append(next);
                             Q_EMIT reply->redirectAllowed();
                             return;
                         }
                         // Only where it pointed: the rest is the server's text and may
                         // hold anything, the key included.
                         const QUrl origin = to.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath |
                                                         QUrl::RemoveQuery | QUrl::RemoveFragment);
                         qCWarning(lcNetwork) << "Refused a redirect from" << redactedUrl(url)
                                              << "to" << origin.toString();
                         transfer->redirectRefused = true;
                         reply->abort();
                     });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, transfer, cap] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (!length.isValid() || transfer->tooLarge)
            return;
        const qint64 announced = length.toLongLong();
        if (announced > cap) {
            transfer->tooLarge = true;
            reply->abort();
        } else if (announced > transfer->body.capacity()) {
            // One allocation of the right size instead of repeated growth while a large reply
            // arrives.
            transfer->body.reserve(announced);
        }
    });
    QObject::connect(context, &QObject::destroyed, reply, [reply, transfer] {
        transfer->abandoned = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, reply,
                     [reply, transfer, cap, receiver, url, done = std::move(done)] {
                         reply->deleteLater();
                         if (transfer->abandoned || !receiver)
                             return;
                         drain(reply, *transfer, cap);
                         const NetworkResult result = resultOf(reply, *transfer, url);
                         transfer->body.clear();
                         // Queued, so a callback never runs inside Qt's signal emission, and
                         // Qt drops it should the receiver go away before it is delivered.
                         QMetaObject::invokeMethod(
                             receiver.data(), [done, result] { done(result); },
                             Qt::QueuedConnection);
                     });
}

} // namespace quillmere
