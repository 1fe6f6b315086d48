#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

namespace quillmere {

// How long any one request may take unless its sender says otherwise.
inline constexpr std::chrono::milliseconds defaultRequestTimeout{std::chrono::seconds(60)};

struct NetworkRequest {
    QUrl url;
    std::chrono::milliseconds timeout{defaultRequestTimeout};
    // Always go to the server: no cached reply is used and none is stored.
    bool ignoreCache = true;
    // May wait for room under the game's request limit (see KeyedRequests).
    bool background = false;
};

struct NetworkResult {
    // False when the transport failed (refused, timed out, cut off, ...). Then only
    // errorDescription is meaningful.
    bool ok = false;
    QString errorDescription;
    // Absent when the reply was not an HTTP reply.
    std::optional<int> httpStatus;
    QByteArray body;
};

// Every HTTP request of the program goes through this interface.
class NetworkSession {
public:
    using Completion = std::function<void(const NetworkResult &)>;
    virtual ~NetworkSession() = default;
    // Sends a GET. `done` runs once on the thread of `context`, and never after `context` is
    // destroyed (the request is then abandoned).
    virtual void get(const NetworkRequest &request, QObject *context, Completion done) = 0;
};

} // namespace quillmere
