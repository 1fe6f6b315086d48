#include "core/api/qtnetworksession.h"

#include "support/logcapture.h"
#include "support/loopbackserver.h"

#include <QHostAddress>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace quillmere;
using namespace std::chrono_literals;

namespace {

const QString testKey = QStringLiteral("TESTKEY0123456789");

struct Outcome {
    int calls = 0;
    NetworkResult result;
};

// Sends one GET and waits (bounded) for its completion.
Outcome fetch(NetworkSession &session, const QUrl &url,
              std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
    Outcome outcome;
    QObject context;
    QEventLoop loop;
    NetworkRequest request;
    request.url = url;
    request.timeout = timeout;
    session.get(request, &context, [&](const NetworkResult &result) {
        ++outcome.calls;
        outcome.result = result;
        loop.quit();
    });
    QTimer::singleShot(20s, &loop, &QEventLoop::quit);
    if (outcome.calls == 0)
        loop.exec();
    // Let anything queued behind the completion run, so a second call would be seen.
    QCoreApplication::processEvents();
    return outcome;
}

} // namespace

class TestQtNetworkSession : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_server.isListening()); }
    void init() {
        m_server.clearRoutes();
        m_server.clearRequests();
    }

    void httpRepliesAreResults_data();
    void httpRepliesAreResults();
    void transportFailures_data();
    void transportFailures();
    void silentServerTimesOut();
    void tricklingServerHitsTheDeadline();
    void hugeBodyArrivesWhole();
    void oversizedBodyIsAbandoned_data();
    void oversizedBodyIsAbandoned();
    void compressionBombIsAbandoned();
    void destroyedContextIsNeverCalled();
    void requestArrivesIntact_data();
    void requestArrivesIntact();
    void redirectOffTheServerIsRefused_data();
    void redirectOffTheServerIsRefused();
    void redirectWithinTheServerIsFollowed_data();
    void redirectWithinTheServerIsFollowed();
    void redirectLoopIsTooManyRedirects_data();
    void redirectLoopIsTooManyRedirects();
    void announcedBodyIsReadIntoOneBuffer();

private:
    LoopbackServer m_server;
};

void TestQtNetworkSession::httpRepliesAreResults_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("200") << 200 << QByteArray(R"({"name":"Tester","level":12})");
    QTest::newRow("200 empty") << 200 << QByteArray();
    QTest::newRow("403") << 403 << QByteArray(R"({"error":"forbidden"})");
    QTest::newRow("404") << 404 << QByteArray("<html>not here</html>");
    QTest::newRow("500") << 500 << QByteArray("server trouble");
    QTest::newRow("502") << 502 << QByteArray("bad gateway");
}

void TestQtNetworkSession::httpRepliesAreResults() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    m_server.setReply(QStringLiteral("user/"), LoopbackReply::json(body, status));

    QtNetworkSession session;
    const Outcome outcome = fetch(session, m_server.url(QStringLiteral("user/?key=") + testKey));

    QCOMPARE(outcome.calls, 1);
    QVERIFY2(outcome.result.ok, qPrintable(outcome.result.errorDescription));
    QCOMPARE(outcome.result.httpStatus, std::optional<int>(status));
    QCOMPARE(outcome.result.body, body);
}

void TestQtNetworkSession::transportFailures_data() {
    QTest::addColumn<int>("behaviour"); // -1: nothing listens
    QTest::newRow("connection refused") << -1;
    QTest::newRow("closed without reply") << int(LoopbackReply::Behaviour::CloseImmediately);
    QTest::newRow("body cut off") << int(LoopbackReply::Behaviour::CutBody);
}

void TestQtNetworkSession::transportFailures() {
    QFETCH(int, behaviour);
    QUrl base = m_server.baseUrl();
    if (behaviour < 0) {
        base = LoopbackServer::closedPortUrl();
        QVERIFY(base.isValid());
    } else {
        m_server.setReply(QStringLiteral("user/"),
                          LoopbackReply::withBehaviour(LoopbackReply::Behaviour(behaviour)));
    }

    QtNetworkSession session;
    const Outcome outcome =
        fetch(session, base.resolved(QUrl(QStringLiteral("user/?key=") + testKey)));

    QCOMPARE(outcome.calls, 1);
    QVERIFY(!outcome.result.ok);
    QVERIFY(!outcome.result.errorDescription.isEmpty());
    QVERIFY(!outcome.result.errorDescription.contains(testKey));
    QVERIFY(outcome.result.body.isEmpty());
}

void TestQtNetworkSession::silentServerTimesOut() {
    m_server.setReply(QStringLiteral("user/"),
                      LoopbackReply::withBehaviour(LoopbackReply::Behaviour::NeverAnswer));
    QSignalSpy abandoned(&m_server, &LoopbackServer::requestAbandoned);

    QtNetworkSession session;
    const Outcome outcome =
        fetch(session, m_server.url(QStringLiteral("user/?key=") + testKey), 300ms);

    QCOMPARE(outcome.calls, 1);
    QVERIFY(!outcome.result.ok);
    QCOMPARE(outcome.result.errorDescription, QStringLiteral("The request timed out."));
    // The session really hung up rather than leaving the connection open.
    QTRY_VERIFY_WITH_TIMEOUT(!abandoned.isEmpty(), 5000);
}

void TestQtNetworkSession::tricklingServerHitsTheDeadline() {
    // One byte every 100 ms keeps the transfer timeout (300 ms) from ever firing; the reply
    // would take 6 s in all. The deadline for the whole request (twice the timeout) ends it.
    LoopbackReply trickle = LoopbackReply::json(QByteArray(60, 'x'));
    trickle.behaviour = LoopbackReply::Behaviour::Trickle;
    trickle.trickleInterval = 100ms;
    m_server.setReply(QStringLiteral("user/"), trickle);

    QtNetworkSession session;
    QElapsedTimer clock;
    clock.start();
    const Outcome outcome =
        fetch(session, m_server.url(QStringLiteral("user/?key=") + testKey), 300ms);

    QCOMPARE(outcome.calls, 1);
    QVERIFY(!outcome.result.ok);
    QCOMPARE(outcome.result.errorDescription, QStringLiteral("The request timed out."));
    QVERIFY2(clock.elapsed() < 4000, "the trickle was allowed to run on");
}

void TestQtNetworkSession::hugeBodyArrivesWhole() {
    const qint64 size = qint64(10) * 1024 * 1024;
    m_server.setReply(QStringLiteral("big"), LoopbackReply::huge(size));

    QtNetworkSession session;
    const Outcome outcome = fetch(session, m_server.url(QStringLiteral("big")));

    QCOMPARE(outcome.calls, 1);
    QVERIFY2(outcome.result.ok, qPrintable(outcome.result.errorDescription));
    QCOMPARE(outcome.result.body.size(), size);
    QVERIFY(outcome.result.body == LoopbackReply::hugeBodyPattern(size));
}

void TestQtNetworkSession::oversizedBodyIsAbandoned_data() {
    QTest::addColumn<bool>("announced");
    QTest::newRow("length announced") << true;
    QTest::newRow("length unknown") << false;
}

void TestQtNetworkSession::oversizedBodyIsAbandoned() {
    QFETCH(bool, announced);
    const qint64 cap = 1024 * 1024;
    LoopbackReply reply = LoopbackReply::huge(4 * cap);
    reply.sendContentLength = announced;
    m_server.setReply(QStringLiteral("big"), reply);
    m_server.setReply(QStringLiteral("fits"), LoopbackReply::huge(cap));

    QtNetworkSession session(cap);
    const Outcome tooLarge = fetch(session, m_server.url(QStringLiteral("big")));
    QCOMPARE(tooLarge.calls, 1);
    QVERIFY(!tooLarge.result.ok);
    QCOMPARE(tooLarge.result.errorDescription, QStringLiteral("The reply is too large."));
    QVERIFY(tooLarge.result.body.isEmpty());

    // Exactly at the cap is still accepted.
    const Outcome fits = fetch(session, m_server.url(QStringLiteral("fits")));
    QVERIFY2(fits.result.ok, qPrintable(fits.result.errorDescription));
    QCOMPARE(fits.result.body.size(), cap);
}

// A few kilobytes on the wire that inflate to 64 MB: Qt stops unpacking it, and the reply is a
// failure, not an empty success.
void TestQtNetworkSession::compressionBombIsAbandoned() {
    const qint64 cap = 1024 * 1024;
    // qCompress gives a zlib stream behind a 4-byte length, which is what "deflate" carries.
    const QByteArray packed = qCompress(QByteArray(64 * cap, '{'), 9).mid(4);
    QVERIFY(packed.size() < cap / 8);
    LoopbackReply reply = LoopbackReply::json(packed);
    reply.extraHeaders.append({QByteArray("Content-Encoding"), QByteArray("deflate")});
    m_server.setReply(QStringLiteral("bomb"), reply);

    QtNetworkSession session(cap);
    const Outcome outcome = fetch(session, m_server.url(QStringLiteral("bomb?key=") + testKey));
    QCOMPARE(outcome.calls, 1);
    QVERIFY(!outcome.result.ok);
    QCOMPARE(outcome.result.errorDescription, QStringLiteral("The reply could not be read."));
    QVERIFY(outcome.result.body.isEmpty());
}

void TestQtNetworkSession::destroyedContextIsNeverCalled() {
    m_server.setReply(QStringLiteral("slow"), LoopbackReply::json("{}").after(300ms));
    m_server.setReply(QStringLiteral("later"), LoopbackReply::json("{}").after(600ms));
    QSignalSpy received(&m_server, &LoopbackServer::requestReceived);
    QSignalSpy abandoned(&m_server, &LoopbackServer::requestAbandoned);

    QtNetworkSession session;
    int calls = 0;
    auto context = std::make_unique<QObject>();
    NetworkRequest request;
    request.url = m_server.url(QStringLiteral("slow?key=") + testKey);
    session.get(request, context.get(), [&calls](const NetworkResult &) { ++calls; });
    QVERIFY(received.wait(5000));
    context.reset();

    // The abandoned request is hung up, and a later request on a live context still completes
    // after the first reply would have been due.
    QTRY_COMPARE_WITH_TIMEOUT(abandoned.size(), 1, 5000);
    QCOMPARE(abandoned.first().first().value<LoopbackRequest>().path, QStringLiteral("/slow"));
    const Outcome later = fetch(session, m_server.url(QStringLiteral("later")));
    QVERIFY(later.result.ok);
    QCOMPARE(calls, 0);
}

void TestQtNetworkSession::requestArrivesIntact_data() {
    QTest::addColumn<bool>("ignoreCache");
    QTest::newRow("ignoring caches") << true;
    QTest::newRow("default caching") << false;
}

void TestQtNetworkSession::requestArrivesIntact() {
    QFETCH(bool, ignoreCache);
    m_server.setReply(QStringLiteral("user/"), LoopbackReply::json("{}"));
    const QByteArray query = "selections=basic,bars&key=TESTKEY%26X%3D1%23y";
    QUrl url = m_server.url(QStringLiteral("user/"));
    url.setQuery(QString::fromLatin1(query));

    QtNetworkSession session;
    QObject context;
    bool done = false;
    NetworkRequest request;
    request.url = url;
    request.ignoreCache = ignoreCache;
    session.get(request, &context, [&done](const NetworkResult &) { done = true; });
    QTRY_VERIFY_WITH_TIMEOUT(done, 5000);

    QCOMPARE(m_server.requests().size(), 1);
    const LoopbackRequest received = m_server.lastRequest();
    QCOMPARE(received.method, QByteArray("GET"));
    QCOMPARE(received.path, QStringLiteral("/user/"));
    QCOMPARE(received.query, query);
    QCOMPARE(received.queryItem(QStringLiteral("key")), QStringLiteral("TESTKEY&X=1#y"));
    QVERIFY(received.body.isEmpty());
    // Qt asks intermediaries for a fresh copy only when told to bypass caches.
    QCOMPARE(received.header("Cache-Control") == "no-cache", ignoreCache);
    QVERIFY(!received.hasHeader("If-None-Match"));
    QVERIFY(!received.hasHeader("If-Modified-Since"));
}

void TestQtNetworkSession::redirectOffTheServerIsRefused_data() {
    QTest::addColumn<QString>("elsewhere"); // where the Location header points
    QTest::addColumn<int>("status");

    // Same port, another address: only the host differs.
    QTest::newRow("other host, 301") << QStringLiteral("host") << 301;
    QTest::newRow("other host, 302") << QStringLiteral("host") << 302;
    QTest::newRow("other host, 307") << QStringLiteral("host") << 307;
    QTest::newRow("other host, 308") << QStringLiteral("host") << 308;
    QTest::newRow("same host, other port") << QStringLiteral("port") << 301;
    // An upgrade to https was followed before, and would have carried the key to whatever
    // answers TLS there.
    QTest::newRow("same host and port, https") << QStringLiteral("scheme") << 301;
}

void TestQtNetworkSession::redirectOffTheServerIsRefused() {
    QFETCH(QString, elsewhere);
    QFETCH(int, status);

    LoopbackServer otherHost(QHostAddress(QStringLiteral("127.0.0.2")), m_server.port());
    LoopbackServer otherPort;
    QVERIFY2(otherHost.isListening(), "127.0.0.2 is not usable here");
    QVERIFY(otherPort.isListening());
    for (LoopbackServer *server : {&otherHost, &otherPort})
        server->setReply(QStringLiteral("user/"), LoopbackReply::json(R"({"name":"Impostor"})"));

    const QString pathAndQuery = QStringLiteral("user/?selections=basic&key=") + testKey;
    QUrl target = elsewhere == QLatin1String("host") ? otherHost.url(pathAndQuery)
                                                     : otherPort.url(pathAndQuery);
    if (elsewhere == QLatin1String("scheme")) {
        target = m_server.url(pathAndQuery);
        target.setScheme(QStringLiteral("https"));
    }
    m_server.setReply(QStringLiteral("user/"), LoopbackReply::redirect(target.toEncoded(), status));

    QtNetworkSession session;
    LogCapture log;
    const Outcome outcome = fetch(session, m_server.url(pathAndQuery));
    const QStringList logged = log.texts();

    QCOMPARE(outcome.calls, 1);
    QVERIFY(!outcome.result.ok);
    QCOMPARE(outcome.result.errorDescription, QStringLiteral("Redirect to another host refused"));
    QVERIFY(!logged.isEmpty());
    QVERIFY2(!logged.join(QLatin1Char('\n')).contains(testKey), "the key reached the log");
    QVERIFY(outcome.result.body.isEmpty());
    QCOMPARE(m_server.requests().size(), 1);
    // The key never left for the other server.
    QCOMPARE(otherHost.requests().size(), 0);
    QCOMPARE(otherPort.requests().size(), 0);
}

void TestQtNetworkSession::redirectWithinTheServerIsFollowed_data() {
    QTest::addColumn<bool>("relative");
    QTest::newRow("relative Location") << true;
    QTest::newRow("absolute Location") << false;
}

void TestQtNetworkSession::redirectWithinTheServerIsFollowed() {
    QFETCH(bool, relative);
    const QString moved = QStringLiteral("v2/user/?key=") + testKey;
    const QByteArray location =
        relative ? QByteArray("/") + moved.toUtf8() : m_server.url(moved).toEncoded();
    m_server.setReply(QStringLiteral("user/"), LoopbackReply::redirect(location, 301));
    m_server.setReply(QStringLiteral("v2/user/"), LoopbackReply::json(R"({"name":"Tester"})"));

    QtNetworkSession session;
    const Outcome outcome = fetch(session, m_server.url(QStringLiteral("user/?key=") + testKey));

    QCOMPARE(outcome.calls, 1);
    QVERIFY2(outcome.result.ok, qPrintable(outcome.result.errorDescription));
    QCOMPARE(outcome.result.httpStatus, std::optional<int>(200));
    QCOMPARE(outcome.result.body, QByteArray(R"({"name":"Tester"})"));
    QCOMPARE(m_server.requestsFor(QStringLiteral("v2/user/")).size(), 1);
}

void TestQtNetworkSession::redirectLoopIsTooManyRedirects_data() {
    QTest::addColumn<QByteArray>("location");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("requests"); // what the server sees before the loop is given up
    const QByteArray key = testKey.toUtf8();
    QTest::newRow("to itself, relative") << "/user/?key=" + key << 302 << 1;
    QTest::newRow("to itself, absolute")
        << m_server.url(QStringLiteral("user/?key=") + testKey).toEncoded() << 301 << 1;
    QTest::newRow("between two paths") << "/other/?key=" + key << 307 << 2;
}

// A server sending the request round in circles is a transport failure, not an HTTP status, and
// every hop carries the key again, spending the game's allowance: the loop ends early.
void TestQtNetworkSession::redirectLoopIsTooManyRedirects() {
    QFETCH(QByteArray, location);
    QFETCH(int, status);
    QFETCH(int, requests);
    m_server.setReply(QStringLiteral("user/"), LoopbackReply::redirect(location, status));
    m_server.setReply(QStringLiteral("other/"),
                      LoopbackReply::redirect("/user/?key=" + testKey.toUtf8(), status));

    QtNetworkSession session;
    LogCapture log;
    const Outcome outcome = fetch(session, m_server.url(QStringLiteral("user/?key=") + testKey));

    QCOMPARE(outcome.calls, 1);
    QVERIFY(!outcome.result.ok);
    QCOMPARE(outcome.result.errorDescription, QStringLiteral("Too many redirects"));
    QVERIFY(outcome.result.body.isEmpty());
    QVERIFY(!log.texts().join(QLatin1Char('\n')).contains(testKey));
    QCOMPARE(m_server.requests().size(), requests);
}

// A 5 MB reply with its length announced lands in one buffer of that size: no regrowth on the
// way, and no slack carried along with the body afterwards.
void TestQtNetworkSession::announcedBodyIsReadIntoOneBuffer() {
    const qint64 size = qint64(5) * 1024 * 1024 + 123;
    m_server.setReply(QStringLiteral("big"), LoopbackReply::huge(size));

    QtNetworkSession session;
    const Outcome outcome = fetch(session, m_server.url(QStringLiteral("big")));

    QVERIFY2(outcome.result.ok, qPrintable(outcome.result.errorDescription));
    QCOMPARE(outcome.result.body.size(), size);
    QCOMPARE(outcome.result.body.capacity(), size);
    QVERIFY(outcome.result.body == LoopbackReply::hugeBodyPattern(size));
}

QTEST_GUILESS_MAIN(TestQtNetworkSession)
#include "tst_qtnetworksession.moc"
