#pragma once

#include "core/util/delay.h"

#include <QCoreApplication>
#include <QList>
#include <QPointer>

#include <chrono>
#include <functional>

namespace quillmere {

// Notes every wait a part asks for. Held waits stay until the test lets them pass; otherwise
// each passes on the next turn of the event loop, so no test waits out a real timer.
struct ManualDelays {
    struct Pending {
        std::chrono::milliseconds wait;
        std::function<void()> then;
    };

    Delay delay() {
        return [this](std::chrono::milliseconds wait, std::function<void()> then) {
            asked.append(wait);
            if (hold) {
                pending.append({wait, std::move(then)});
                return;
            }
            QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(then),
                                      Qt::QueuedConnection);
        };
    }
    QList<std::chrono::milliseconds> waits() const {
        QList<std::chrono::milliseconds> all;
        for (const auto &p : pending)
            all.append(p.wait);
        return all;
    }
    // Lets the oldest held delay of this length pass.
    bool pass(std::chrono::milliseconds wait) {
        for (qsizetype i = 0; i < pending.size(); ++i) {
            if (pending[i].wait != wait)
                continue;
            auto then = pending.takeAt(i).then;
            then();
            return true;
        }
        return false;
    }

    bool hold = true;
    QList<Pending> pending;
    // Every wait asked for, held or not, in order.
    QList<std::chrono::milliseconds> asked;
};

} // namespace quillmere
