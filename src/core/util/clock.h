#pragma once

#include <QDateTime>

namespace quillmere {

// The one source of "now". Everything that compares against the current time takes it from an
// injected Clock so tests can move time without sleeping.
class Clock {
public:
    virtual ~Clock() = default;
    // Always UTC.
    virtual QDateTime now() const = 0;
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }
};

} // namespace quillmere
