#pragma once

#include "core/services/networksession.h"
#include "support/loopbackserver.h"

#include <QObject>
#include <QTest>

namespace quillmere {

// One request to the server and back through `session`. Everything queued on the event loop
// before it (a request about to go out, a queued call) has run by the time it returns, so a
// test can then tell that nothing happened without waiting for a while.
inline bool sentinelRoundTrip(NetworkSession &session, LoopbackServer &server) {
    QObject context;
    bool answered = false;
    NetworkRequest request;
    request.url = server.url(QStringLiteral("sentinel"));
    session.get(request, &context, [&answered](const NetworkResult &) { answered = true; });
    return QTest::qWaitFor([&answered] { return answered; }, 5000);
}

} // namespace quillmere
