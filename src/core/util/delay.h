#pragma once

#include <chrono>
#include <functional>

class QObject;

namespace quillmere {

// Runs `then` once `wait` has passed. Parts that wait take one, so tests can hold each wait
// and let it pass instead of waiting it out.
using Delay = std::function<void(std::chrono::milliseconds wait, std::function<void()> then)>;

// Qt's single-shot timer on `context`'s thread; dropped when `context` goes first.
Delay timerDelay(QObject &context);

} // namespace quillmere
