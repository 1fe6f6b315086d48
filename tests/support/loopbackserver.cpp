#include "loopbackserver.h"

#include "fixtures.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>

namespace quillmere {

namespace {
constexpr qsizetype maxHeaderBytes = 64 * 1024;
constexpr qint64 writeChunk = 256 * 1024;

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}
} // namespace

QByteArray LoopbackRequest::header(const QByteArray &name) const {
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

bool LoopbackRequest::hasHeader(const QByteArray &name) const {
    for (const auto &entry : headers) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString LoopbackRequest::queryItem(const QString &name) const {
    const QUrlQuery items(QString::fromLatin1(query));
    return items.queryItemValue(name, QUrl::FullyDecoded);
}

LoopbackReply LoopbackReply::json(const QByteArray &body, int status) {
    LoopbackReply reply;
    reply.status = status;
    reply.body = body;
    return reply;
}

LoopbackReply LoopbackReply::fixture(const QString &name, int status) {
    return json(loadFixture(name), status);
}

LoopbackReply LoopbackReply::withBehaviour(Behaviour behaviour) {
    LoopbackReply reply;
    reply.behaviour = behaviour;
    reply.body = "{\"partial\": \"this body is announced in full but only half of it is sent\"}";
    return reply;
}

LoopbackReply LoopbackReply::huge(qint64 size) {
    LoopbackReply reply;
    reply.contentType = "application/octet-stream";
    reply.body = hugeBodyPattern(size);
    return reply;
}

QByteArray LoopbackReply::hugeBodyPattern(qint64 size) {
    QByteArray bytes(size, Qt::Uninitialized);
    char *data = bytes.data();
    for (qint64 i = 0; i < size; ++i)
        data[i] = char('a' + i % 26);
    return bytes;
}

LoopbackReply &LoopbackReply::after(std::chrono::milliseconds wait) {
    delay = wait;
    return *this;
}

LoopbackReply &LoopbackReply::heldUntilReleased() {
    held = true;
    return *this;
}

LoopbackReply LoopbackReply::redirect(const QByteArray &target, int status) {
    LoopbackReply reply = json("{}", status);
    reply.extraHeaders.append({"Location", target});
    return reply;
}

struct LoopbackServer::Connection {
    QByteArray buffer;
    bool haveRequest = false;
    bool finished = false; // reply completely written, or closed on purpose
    LoopbackRequest request;
    bool writing = false;
    QByteArray pending;
    qint64 pendingOffset = 0;
    qint64 pendingEnd = 0;
};

LoopbackServer::LoopbackServer(QObject *parent)
    : LoopbackServer(QHostAddress(QHostAddress::LocalHost), 0, parent) {}

LoopbackServer::LoopbackServer(const QHostAddress &address, quint16 port, QObject *parent)
    : QObject(parent) {
    connect(&m_server, &QTcpServer::newConnection, this, &LoopbackServer::accept);
    if (!m_server.listen(address, port))
        qWarning("LoopbackServer: cannot listen: %s", qPrintable(m_server.errorString()));
}

LoopbackServer::~LoopbackServer() {
    m_server.close();
    // Sockets emit disconnected while they are destroyed; detach them first.
    const auto connections = m_connections;
    m_connections.clear();
    for (auto it = connections.begin(); it != connections.end(); ++it) {
        it.key()->disconnect(this);
        delete it.key();
        delete it.value();
    }
}

bool LoopbackServer::isListening() const {
    return m_server.isListening();
}

quint16 LoopbackServer::port() const {
    return m_server.serverPort();
}

QUrl LoopbackServer::baseUrl() const {
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(m_server.serverAddress().toString());
    url.setPort(port());
    url.setPath(QStringLiteral("/"));
    return url;
}

QUrl LoopbackServer::url(const QString &relative) const {
    return baseUrl().resolved(QUrl(relative));
}

QString LoopbackServer::normalisedPath(const QString &path) {
    QString result = path;
    const qsizetype query = result.indexOf(QLatin1Char('?'));
    if (query >= 0)
        result.truncate(query);
    if (!result.startsWith(QLatin1Char('/')))
        result.prepend(QLatin1Char('/'));
    return result;
}

void LoopbackServer::setReply(const QString &path, const LoopbackReply &reply) {
    Route &route = m_routes[normalisedPath(path)];
    route.hasStanding = true;
    route.standing = reply;
}

void LoopbackServer::enqueueReply(const QString &path, const LoopbackReply &reply) {
    m_routes[normalisedPath(path)].queue.enqueue(reply);
}

void LoopbackServer::clearRoutes() {
    m_routes.clear();
}

QList<LoopbackRequest> LoopbackServer::requestsFor(const QString &path) const {
    const QString wanted = normalisedPath(path);
    QList<LoopbackRequest> result;
    for (const LoopbackRequest &request : m_requests) {
        if (request.path == wanted)
            result.append(request);
    }
    return result;
}

LoopbackRequest LoopbackServer::lastRequest() const {
    return m_requests.isEmpty() ? LoopbackRequest{} : m_requests.constLast();
}

void LoopbackServer::clearRequests() {
    m_requests.clear();
}

QUrl LoopbackServer::closedPortUrl() {
    // Take a free port and let it go again; nothing else on this machine picks it that quickly.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return {};
    const quint16 freePort = probe.serverPort();
    probe.close();
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(freePort);
    url.setPath(QStringLiteral("/"));
    return url;
}

void LoopbackServer::accept() {
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        m_connections.insert(socket, new Connection);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { writeMore(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            Connection *connection = m_connections.take(socket);
            if (!connection)
                return;
            if (connection->haveRequest && !connection->finished)
                Q_EMIT requestAbandoned(connection->request);
            delete connection;
            socket->deleteLater();
        });
        readFrom(socket);
    }
}

void LoopbackServer::readFrom(QTcpSocket *socket) {
    Connection *connection = m_connections.value(socket);
    if (!connection)
        return;
    connection->buffer.append(socket->readAll());
    if (connection->haveRequest || !parseRequest(*connection))
        return;

    connection->haveRequest = true;
    m_requests.append(connection->request);
    const LoopbackReply reply = replyFor(connection->request.path);
    if (reply.held || m_holdAll) {
        m_held.append({socket, connection->request.path, reply});
        Q_EMIT requestReceived(connection->request);
        Q_EMIT requestHeld(connection->request);
        return;
    }
    Q_EMIT requestReceived(connection->request);
    QTimer::singleShot(reply.delay, socket, [this, socket, reply] { answer(socket, reply); });
}

int LoopbackServer::heldCount(const QString &path) const {
    if (path.isEmpty())
        return int(m_held.size());
    const QString wanted = normalisedPath(path);
    return int(std::count_if(m_held.begin(), m_held.end(),
                             [&](const Held &held) { return held.path == wanted; }));
}

bool LoopbackServer::release(const QString &path) {
    const QString wanted = path.isEmpty() ? QString() : normalisedPath(path);
    const auto it = std::find_if(m_held.begin(), m_held.end(), [&](const Held &held) {
        return wanted.isEmpty() || held.path == wanted;
    });
    if (it == m_held.end())
        return false;
    const Held held = *it;
    m_held.erase(it);
    if (held.socket)
        answer(held.socket, held.reply);
    return true;
}

int LoopbackServer::releaseAll() {
    int released = 0;
    while (release())
        ++released;
    return released;
}

// True once a whole request (head and any announced body) is in the buffer.
bool LoopbackServer::parseRequest(Connection &connection) {
    const qsizetype headEnd = connection.buffer.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        if (connection.buffer.size() > maxHeaderBytes)
            connection.buffer.clear();
        return false;
    }

    const QList<QByteArray> lines = connection.buffer.left(headEnd).split('\n');
    if (lines.isEmpty())
        return false;
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() < 2)
        return false;

    LoopbackRequest request;
    request.method = requestLine.at(0);
    request.target = requestLine.at(1);
    const qsizetype queryStart = request.target.indexOf('?');
    const QByteArray rawPath = queryStart < 0 ? request.target : request.target.left(queryStart);
    request.query = queryStart < 0 ? QByteArray() : request.target.mid(queryStart + 1);
    request.path = normalisedPath(QUrl::fromPercentEncoding(rawPath));

    qint64 contentLength = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        request.headers.append({name, value});
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
            contentLength = value.toLongLong();
    }

    const qsizetype bodyStart = headEnd + 4;
    if (connection.buffer.size() - bodyStart < contentLength)
        return false;
    request.body = connection.buffer.mid(bodyStart, contentLength);
    connection.request = request;
    connection.buffer.clear();
    return true;
}

LoopbackReply LoopbackServer::replyFor(const QString &path) {
    const auto it = m_routes.find(path);
    if (it != m_routes.end()) {
        if (!it->queue.isEmpty())
            return it->queue.dequeue();
        if (it->hasStanding)
            return it->standing;
    }
    return LoopbackReply::json("{\"error\": \"no such route\"}", 404);
}

void LoopbackServer::answer(QTcpSocket *socket, const LoopbackReply &reply) {
    Connection *connection = m_connections.value(socket);
    if (!connection)
        return;

    switch (reply.behaviour) {
    case LoopbackReply::Behaviour::NeverAnswer:
        return;
    case LoopbackReply::Behaviour::CloseImmediately:
        connection->finished = true;
        socket->disconnectFromHost();
        return;
    case LoopbackReply::Behaviour::Answer:
    case LoopbackReply::Behaviour::CutBody:
    case LoopbackReply::Behaviour::Trickle:
        break;
    }

    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    head += "Content-Type: " + reply.contentType + "\r\n";
    if (reply.sendContentLength)
        head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    for (const auto &[name, value] : reply.extraHeaders)
        head += name + ": " + value + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head);

    if (reply.behaviour == LoopbackReply::Behaviour::Trickle) {
        // Always a little progress, so only a deadline for the whole request can end it.
        auto *drip = new QTimer(socket);
        auto offset = std::make_shared<qsizetype>(0);
        const QByteArray body = reply.body;
        connect(drip, &QTimer::timeout, socket, [socket, drip, offset, body] {
            if (*offset >= body.size()) {
                drip->stop();
                socket->disconnectFromHost();
                return;
            }
            socket->write(body.mid((*offset)++, 1));
        });
        drip->start(reply.trickleInterval);
        return;
    }

    connection->writing = true;
    connection->pending = reply.body;
    connection->pendingOffset = 0;
    connection->pendingEnd = reply.behaviour == LoopbackReply::Behaviour::CutBody
                                 ? reply.body.size() / 2
                                 : reply.body.size();
    writeMore(socket);
}

// Feeds the body in chunks as the socket drains, so a huge body is not queued all at once.
void LoopbackServer::writeMore(QTcpSocket *socket) {
    Connection *connection = m_connections.value(socket);
    if (!connection || connection->finished || !connection->writing)
        return;
    while (connection->pendingOffset < connection->pendingEnd &&
           socket->bytesToWrite() < writeChunk) {
        const qint64 size =
            std::min(writeChunk, connection->pendingEnd - connection->pendingOffset);
        const qint64 written =
            socket->write(connection->pending.constData() + connection->pendingOffset, size);
        if (written <= 0)
            return;
        connection->pendingOffset += written;
    }
    if (connection->pendingOffset >= connection->pendingEnd) {
        connection->finished = true;
        connection->pending = QByteArray();
        // disconnectFromHost() sends what is still buffered before closing.
        socket->disconnectFromHost();
    }
}

} // namespace quillmere
