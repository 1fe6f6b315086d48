#pragma once

#include "core/services/webposter.h"

#include <chrono>
#include <memory>

class QNetworkAccessManager;

namespace quillmere {

// WebPoster over a QNetworkAccessManager made on the first post. A redirect may only move within
// the host it was sent to (the address itself is a secret), and a failure's description never
// holds the address.
class QtWebPoster final : public WebPoster {
public:
    explicit QtWebPoster(std::chrono::milliseconds timeout = std::chrono::seconds(15));
    ~QtWebPoster() override;
    QtWebPoster(const QtWebPoster &) = delete;
    QtWebPoster &operator=(const QtWebPoster &) = delete;

    void post(const OutgoingPost &post, QObject *context, Completion done) override;

private:
    std::chrono::milliseconds m_timeout;
    std::unique_ptr<QNetworkAccessManager> m_manager;
};

} // namespace quillmere
