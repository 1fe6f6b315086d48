#pragma once

#include "core/util/clock.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QTimeZone>

namespace quillmere {

// A clock that only moves when a test moves it.
class FakeClock final : public Clock {
public:
    explicit FakeClock(const QDateTime &start = QDateTime(QDate(2024, 1, 1), QTime(12, 0),
                                                          QTimeZone::utc()))
        : m_now(start.toUTC()) {}

    QDateTime now() const override { return m_now; }
    void set(const QDateTime &instant) { m_now = instant.toUTC(); }
    void advance(qint64 secs) { m_now = m_now.addSecs(secs); }
    void advanceMSecs(qint64 msecs) { m_now = m_now.addMSecs(msecs); }

private:
    QDateTime m_now;
};

} // namespace quillmere
