#include "core/api/qtnetworksession.h"
#include "support/loopbackserver.h"

#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

using namespace quillmere;
using namespace std::chrono_literals;

namespace {

// Sends raw bytes in the given pieces, each after the previous one has left, and returns
// everything the server sent until it closed the connection.
QByteArray exchange(const QUrl &base, const QList<QByteArray> &pieces) {
    // The server runs on this thread, so wait by spinning the event loop, never by blocking.
    QTcpSocket socket;
    QByteArray received;
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { received += socket.readAll(); });
    socket.connectToHost(base.host(), quint16(base.port()));
    if (!QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; }))
        return {};
    for (const QByteArray &piece : pieces) {
        socket.write(piece);
        // Let the server read each piece on its own.
        if (!QTest::qWaitFor([&] { return socket.bytesToWrite() == 0; }))
            return {};
        QTest::qWait(20);
    }
    if (!QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; }))
        return {};
    received += socket.readAll();
    return received;
}

} // namespace

class TestLoopbackServer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void requestSplitAcrossReads();
    void queuedRepliesComeFirstInOrder();
    void unknownRouteIs404();
    void heldRepliesWaitForRelease();
};

void TestLoopbackServer::requestSplitAcrossReads() {
    LoopbackServer server;
    server.setReply(QStringLiteral("user/"), LoopbackReply::json("{\"ok\":1}"));
    QSignalSpy received(&server, &LoopbackServer::requestReceived);

    const QByteArray reply =
        exchange(server.baseUrl(),
                 {"GET /user/?key=A%26B HT", "TP/1.1\r\nHost: x\r\nX-Te", "st: yes\r\n", "\r\n"});

    QVERIFY(reply.startsWith("HTTP/1.1 200 OK\r\n"));
    QVERIFY(reply.endsWith("\r\n\r\n{\"ok\":1}"));
    QCOMPARE(received.size(), 1);
    const LoopbackRequest request = server.lastRequest();
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.path, QStringLiteral("/user/"));
    QCOMPARE(request.query, QByteArray("key=A%26B"));
    QCOMPARE(request.queryItem(QStringLiteral("key")), QStringLiteral("A&B"));
    QCOMPARE(request.header("x-test"), QByteArray("yes"));
}

void TestLoopbackServer::queuedRepliesComeFirstInOrder() {
    LoopbackServer server;
    server.enqueueReply(QStringLiteral("/poll"), LoopbackReply::json("first"));
    server.enqueueReply(QStringLiteral("poll"), LoopbackReply::json("second", 500));
    server.setReply(QStringLiteral("poll"), LoopbackReply::json("standing"));

    const QByteArray request = "GET /poll?n=1 HTTP/1.1\r\nHost: x\r\n\r\n";
    QVERIFY(exchange(server.baseUrl(), {request}).endsWith("\r\n\r\nfirst"));
    const QByteArray second = exchange(server.baseUrl(), {request});
    QVERIFY(second.startsWith("HTTP/1.1 500 "));
    QVERIFY(second.endsWith("\r\n\r\nsecond"));
    QVERIFY(exchange(server.baseUrl(), {request}).endsWith("\r\n\r\nstanding"));
    QCOMPARE(server.requestsFor(QStringLiteral("poll")).size(), 3);
}

void TestLoopbackServer::unknownRouteIs404() {
    LoopbackServer server;
    server.enqueueReply(QStringLiteral("once"), LoopbackReply::json("{}"));
    const QByteArray request = "GET /once HTTP/1.1\r\nHost: x\r\n\r\n";
    QVERIFY(exchange(server.baseUrl(), {request}).startsWith("HTTP/1.1 200 "));
    // An emptied queue without a standing reply answers like an unknown route.
    QVERIFY(exchange(server.baseUrl(), {request}).startsWith("HTTP/1.1 404 "));
    QVERIFY(exchange(server.baseUrl(), {"GET /elsewhere HTTP/1.1\r\n\r\n"})
                .startsWith("HTTP/1.1 404 "));
}

void TestLoopbackServer::heldRepliesWaitForRelease() {
    LoopbackServer server;
    server.enqueueReply(QStringLiteral("a"), LoopbackReply::json("first-a").heldUntilReleased());
    server.enqueueReply(QStringLiteral("a"), LoopbackReply::json("second-a").heldUntilReleased());
    server.setReply(QStringLiteral("b"), LoopbackReply::json("b"));
    QtNetworkSession network;
    QStringList answers;
    const auto get = [&](const QString &path) {
        NetworkRequest request;
        request.url = server.url(path);
        network.get(request, &server, [&answers](const NetworkResult &result) {
            answers.append(QString::fromUtf8(result.body));
        });
    };
    QSignalSpy held(&server, &LoopbackServer::requestHeld);
    get(QStringLiteral("a"));
    QVERIFY(held.wait(5000));
    get(QStringLiteral("a"));
    QVERIFY(held.wait(5000));
    // Unheld routes answer as usual meanwhile.
    get(QStringLiteral("b"));
    QTRY_COMPARE(answers, QStringList{QStringLiteral("b")});
    QCOMPARE(server.heldCount(), 2);
    QCOMPARE(server.heldCount(QStringLiteral("/a")), 2);
    QCOMPARE(server.heldCount(QStringLiteral("b")), 0);
    QVERIFY(!server.release(QStringLiteral("b")));

    // Released oldest first; nothing more arrives until then.
    QVERIFY(server.release(QStringLiteral("a")));
    QTRY_COMPARE(answers.size(), 2);
    QCOMPARE(answers.last(), QStringLiteral("first-a"));
    QCOMPARE(server.heldCount(), 1);

    server.setHoldAll(true);
    get(QStringLiteral("b"));
    QVERIFY(held.wait(5000));
    QCOMPARE(server.heldCount(), 2);
    QCOMPARE(server.releaseAll(), 2);
    QTRY_COMPARE(answers.size(), 4);
    // Two connections: which answer the client reads first is up to it.
    QStringList rest = answers.mid(2);
    rest.sort();
    QCOMPARE(rest, (QStringList{QStringLiteral("b"), QStringLiteral("second-a")}));
    QCOMPARE(server.heldCount(), 0);
}

QTEST_GUILESS_MAIN(TestLoopbackServer)
#include "tst_loopbackserver.moc"
