#pragma once

#include "core/services/networksession.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>

namespace quillmere {

class Clock;

// Every request that carries the key goes through here, whoever sends it (the refresh, the
// faction follow-up, the watchlist). Each is counted against the game's limit of 100 a minute,
// which the player shares with all of their tools; a "too many requests" answer to any of them
// slows everything down until a user reply comes through again; and background requests leave
// room for the player's own: those marked `background` wait while slowed down or while the last
// minute already holds `backgroundCeiling` requests.
class KeyedRequests final : public QObject, public NetworkSession {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KeyedRequests)
public:
    static constexpr int backgroundCeiling = 80;

    KeyedRequests(NetworkSession &inner, const Clock &clock, QObject *parent = nullptr);
    ~KeyedRequests() override;

    void get(const NetworkRequest &request, QObject *context, Completion done) override;

    // Requests sent during the minute before now.
    int lastMinute() const;
    // How many "too many requests" answers came since the last good user reply.
    int slowDownLevel() const { return m_slowDownLevel; }
    // A user reply came through: the game serves us again.
    void resume();
    // Background requests may go now.
    bool backgroundMayGo() const;
    // Sends the waiting background requests that may go now (the timer does it when the last
    // minute has room again; tests call it instead of waiting).
    void sendWaiting();

Q_SIGNALS:
    // The game said "too many requests" to one of them.
    void slowedDown();

private:
    struct Waiting {
        NetworkRequest request;
        QPointer<QObject> context;
        Completion done;
    };
    void send(const NetworkRequest &request, QObject *context, Completion done);
    void noteIfKeyed(const QUrl &url);
    void judge(const NetworkResult &result);
    void forgetOldRequests() const;
    void armRoomTimer();

    NetworkSession &m_inner;
    const Clock &m_clock;
    mutable QList<QDateTime> m_sentAt;
    int m_slowDownLevel = 0;
    QList<Waiting> m_waiting;
    QTimer m_roomTimer;
};

} // namespace quillmere
