#pragma once

#include "core/services/networksession.h"

#include <QtGlobal>

#include <memory>

class QNetworkAccessManager;

namespace quillmere {

// NetworkSession over a QNetworkAccessManager of its own. Lives on, and is used from, one thread
// (the main thread). Replies that carry an HTTP status are results, whatever the status; only
// transport failures are failures. Addresses hold the API key, so nothing here logs them.
class QtNetworkSession final : public NetworkSession {
public:
    static constexpr qint64 defaultMaxBodySize = qint64(32) * 1024 * 1024;

    // A reply body larger than `maxBodySize` bytes is abandoned and reported as a failure.
    explicit QtNetworkSession(qint64 maxBodySize = defaultMaxBodySize);
    ~QtNetworkSession() override;
    QtNetworkSession(const QtNetworkSession &) = delete;
    QtNetworkSession &operator=(const QtNetworkSession &) = delete;

    void get(const NetworkRequest &request, QObject *context, Completion done) override;

private:
    std::unique_ptr<QNetworkAccessManager> m_manager;
    qint64 m_maxBodySize;
};

} // namespace quillmere
