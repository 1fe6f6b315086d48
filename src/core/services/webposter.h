#pragma once

#include "core/forward/forwardmessage.h"
#include "core/services/networksession.h"

#include <QObject>

#include <functional>

namespace quillmere {

// Sends the forwarded alerts. Separate from NetworkSession: these requests go to the user's own
// endpoint, never carry the game key and are not counted against the game's limit.
class WebPoster {
public:
    using Completion = std::function<void(const NetworkResult &)>;
    virtual ~WebPoster() = default;
    // `done` runs once on the thread of `context`, and never after `context` is destroyed.
    virtual void post(const OutgoingPost &post, QObject *context, Completion done) = 0;
};

} // namespace quillmere
