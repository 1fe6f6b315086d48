#pragma once

#include "core/services/networksession.h"

#include <QList>
#include <QUrl>

#include <algorithm>

namespace quillmere {

// Passes every request on to a real session and notes it the moment it is asked for, so a test
// can tell at once that nothing was sent, without waiting for a server to hear nothing.
class CountingSession final : public NetworkSession {
public:
    explicit CountingSession(NetworkSession &inner)
        : m_inner(inner) {}

    void get(const NetworkRequest &request, QObject *context, Completion done) override {
        sent.append(request.url);
        m_inner.get(request, context, std::move(done));
    }

    // Requests whose path ends with `pathEnd`, e.g. "/user/".
    int sentTo(const QString &pathEnd) const {
        return int(std::count_if(sent.begin(), sent.end(),
                                 [&](const QUrl &url) { return url.path().endsWith(pathEnd); }));
    }

    QList<QUrl> sent;

private:
    NetworkSession &m_inner;
};

} // namespace quillmere
