#include "core/util/delay.h"

#include <QPointer>
#include <QTimer>

namespace quillmere {

Delay timerDelay(QObject &context) {
    return [target = QPointer<QObject>(&context)](std::chrono::milliseconds wait,
                                                  std::function<void()> then) {
        if (target)
            QTimer::singleShot(wait, target, std::move(then));
    };
}

} // namespace quillmere
