#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QQueue>
#include <QString>
#include <QTcpServer>
#include <QUrl>

#include <chrono>

class QTcpSocket;
class QHostAddress;

namespace quillmere {

// One request as the loopback server received it.
struct LoopbackRequest {
    QByteArray method;
    // The request target exactly as sent, e.g. "/user/?selections=basic&key=K%26X".
    QByteArray target;
    // Decoded path, e.g. "/user/".
    QString path;
    // The query exactly as sent (still percent-encoded), without the '?'.
    QByteArray query;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // Case-insensitive; empty when absent.
    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
    // Fully decoded value of a query item; empty when absent.
    QString queryItem(const QString &name) const;
};

// What the server does with a request for a route.
struct LoopbackReply {
    enum class Behaviour {
        Answer,           // status, headers and the whole body
        NeverAnswer,      // keep the connection open and say nothing
        CloseImmediately, // close the connection without a reply
        CutBody,          // announce the whole body, send half of it, then close
        Trickle,          // announce the whole body, then send it one byte every trickleInterval
    };

    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    QList<QPair<QByteArray, QByteArray>> extraHeaders;
    // Without it the body ends when the connection closes.
    bool sendContentLength = true;
    // Wait this long before answering (or before closing, for CloseImmediately).
    std::chrono::milliseconds delay{0};
    Behaviour behaviour = Behaviour::Answer;
    std::chrono::milliseconds trickleInterval{100};
    // Kept back once the request is in, until the test releases it (LoopbackServer::release).
    bool held = false;

    static LoopbackReply json(const QByteArray &body, int status = 200);
    // The file tests/data/<name> as a JSON reply.
    static LoopbackReply fixture(const QString &name, int status = 200);
    static LoopbackReply withBehaviour(Behaviour behaviour);
    // A body of `size` bytes following hugeBodyPattern().
    static LoopbackReply huge(qint64 size);
    // Deterministic filler: byte i is 'a' + i % 26, so a client can check every byte arrived.
    static QByteArray hugeBodyPattern(qint64 size);
    LoopbackReply &after(std::chrono::milliseconds wait);
    LoopbackReply &heldUntilReleased();
    // A redirect to `target` (sent as the Location header exactly as given).
    static LoopbackReply redirect(const QByteArray &target, int status = 301);
};

// A small HTTP/1.1 server on 127.0.0.1 for tests: canned replies by path, every request recorded.
// Each connection serves one request and is then closed ("Connection: close").
class LoopbackServer final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoopbackServer)
public:
    // Listens on a random free port at once; check isListening().
    explicit LoopbackServer(QObject *parent = nullptr);
    // Listens on another loopback address (127.0.0.2 is loopback on Linux too), and on `port`
    // when it is not 0: a second "host" for tests of where requests may go.
    LoopbackServer(const QHostAddress &address, quint16 port, QObject *parent = nullptr);
    ~LoopbackServer() override;

    bool isListening() const;
    quint16 port() const;
    // "http://127.0.0.1:<port>/" (or the address it listens on)
    QUrl baseUrl() const;
    // baseUrl() resolved with a relative path and query, e.g. url("user/?key=K").
    QUrl url(const QString &relative) const;

    // The standing reply for `path` (leading '/' optional; the query is ignored when matching).
    void setReply(const QString &path, const LoopbackReply &reply);
    // One-shot replies served in order before the standing reply; without a standing reply the
    // route answers 404 once its queue is empty.
    void enqueueReply(const QString &path, const LoopbackReply &reply);
    void clearRoutes();

    // Holds every reply back from now on, as if each were heldUntilReleased(); turning it off
    // releases nothing by itself.
    void setHoldAll(bool hold) { m_holdAll = hold; }
    // Replies kept back, in the order their requests came in (all routes, or one path).
    int heldCount(const QString &path = QString()) const;
    // Sends the oldest held reply (of `path`, when given); false when none is held. A request
    // whose client has gone is dropped silently.
    bool release(const QString &path = QString());
    int releaseAll();

    const QList<LoopbackRequest> &requests() const { return m_requests; }
    QList<LoopbackRequest> requestsFor(const QString &path) const;
    LoopbackRequest lastRequest() const;
    void clearRequests();

    // An address on 127.0.0.1 where nothing listens (connection refused).
    static QUrl closedPortUrl();

Q_SIGNALS:
    void requestReceived(const quillmere::LoopbackRequest &request);
    // A reply is being held for this request.
    void requestHeld(const quillmere::LoopbackRequest &request);
    // The client closed the connection before its reply was complete (aborted, timed out).
    void requestAbandoned(const quillmere::LoopbackRequest &request);

private:
    struct Connection;
    struct Route {
        bool hasStanding = false;
        LoopbackReply standing;
        QQueue<LoopbackReply> queue;
    };

    void accept();
    void readFrom(QTcpSocket *socket);
    bool parseRequest(Connection &connection);
    LoopbackReply replyFor(const QString &path);
    void answer(QTcpSocket *socket, const LoopbackReply &reply);
    void writeMore(QTcpSocket *socket);
    static QString normalisedPath(const QString &path);

    struct Held {
        QPointer<QTcpSocket> socket;
        QString path;
        LoopbackReply reply;
    };

    QTcpServer m_server;
    bool m_holdAll = false;
    QList<Held> m_held;
    QHash<QString, Route> m_routes;
    QList<LoopbackRequest> m_requests;
    QHash<QTcpSocket *, Connection *> m_connections;
};

} // namespace quillmere
