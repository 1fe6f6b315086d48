#include "core/state/keyedrequests.h"

#include "core/api/tornapi.h"
#include "core/util/clock.h"
#include "core/util/logging.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

#include <algorithm>

namespace quillmere {

namespace {

// The game's answer when a key asks more than it may.
constexpr qint64 tooManyRequestsCode = 5;
// Error replies are a few dozen bytes; a full user reply is never searched for one.
constexpr qsizetype largestErrorReply = 4096;
constexpr int mostSlowDownLevels = 16;

} // namespace

KeyedRequests::KeyedRequests(NetworkSession &inner, const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_inner(inner)
    , m_clock(clock) {
    m_roomTimer.setSingleShot(true);
    connect(&m_roomTimer, &QTimer::timeout, this, &KeyedRequests::sendWaiting);
}

KeyedRequests::~KeyedRequests() = default;

void KeyedRequests::get(const NetworkRequest &request, QObject *context, Completion done) {
    if (request.background && !backgroundMayGo()) {
        qCInfo(lcRefresh, "A background request waits: %s",
               m_slowDownLevel > 0 ? "the game asked us to slow down"
                                   : "the last minute already holds many requests");
        m_waiting.append({request, context, std::move(done)});
        armRoomTimer();
        return;
    }
    send(request, context, std::move(done));
}

void KeyedRequests::send(const NetworkRequest &request, QObject *context, Completion done) {
    noteIfKeyed(request.url);
    m_inner.get(request, context, [this, done = std::move(done)](const NetworkResult &result) {
        judge(result);
        done(result);
    });
}

void KeyedRequests::noteIfKeyed(const QUrl &url) {
    if (!QUrlQuery(url).hasQueryItem(QStringLiteral("key")))
        return;
    forgetOldRequests();
    m_sentAt.append(m_clock.now());
}

void KeyedRequests::judge(const NetworkResult &result) {
    if (!result.ok || result.body.size() > largestErrorReply || !result.body.contains("error"))
        return;
    const QJsonDocument document = QJsonDocument::fromJson(result.body);
    if (!document.isObject())
        return;
    const auto apiError = TornAPI::findTornAPIError(document.object());
    if (!apiError || apiError->code != tooManyRequestsCode)
        return;
    m_slowDownLevel = std::min(m_slowDownLevel + 1, mostSlowDownLevels);
    Q_EMIT slowedDown();
}

void KeyedRequests::resume() {
    if (m_slowDownLevel == 0)
        return;
    m_slowDownLevel = 0;
    sendWaiting();
}

void KeyedRequests::forgetOldRequests() const {
    const QDateTime since = m_clock.now().addSecs(-60);
    m_sentAt.removeIf([&](const QDateTime &at) { return at <= since; });
}

int KeyedRequests::lastMinute() const {
    forgetOldRequests();
    return int(m_sentAt.size());
}

bool KeyedRequests::backgroundMayGo() const {
    return m_slowDownLevel == 0 && lastMinute() < backgroundCeiling;
}

void KeyedRequests::sendWaiting() {
    while (!m_waiting.isEmpty() && backgroundMayGo()) {
        Waiting next = m_waiting.takeFirst();
        // Whoever asked is gone: nobody waits for the answer.
        if (!next.context)
            continue;
        send(next.request, next.context, std::move(next.done));
    }
    armRoomTimer();
}

void KeyedRequests::armRoomTimer() {
    // While slowed down only a good user reply ends the wait; at the ceiling the oldest request
    // leaving the minute makes room.
    if (m_waiting.isEmpty() || m_slowDownLevel > 0 || m_sentAt.isEmpty()) {
        m_roomTimer.stop();
        return;
    }
    const qint64 untilRoom = m_clock.now().msecsTo(m_sentAt.constFirst().addSecs(60));
    m_roomTimer.start(std::chrono::milliseconds(std::max<qint64>(untilRoom, 0) + 100));
}

} // namespace quillmere
