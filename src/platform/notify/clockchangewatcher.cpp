#include "platform/notify/clockchangewatcher.h"

#include "core/util/logging.h"

#include <QSocketNotifier>

#include <sys/timerfd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <unistd.h>

namespace quillmere {

namespace {

// Far enough that the timer never expires in practice, near enough for a 32-bit time_t.
constexpr std::time_t armedFor = std::time_t(365) * 24 * 3600;

// The kernel's real-time timer with cancel-on-set.
class TimerFdSource final : public ClockChangeSource {
public:
    TimerFdSource() {
        m_fd = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
        if (m_fd < 0)
            qCWarning(lcNotify) << "No clock-change timer:" << std::strerror(errno);
    }
    ~TimerFdSource() override {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    TimerFdSource(const TimerFdSource &) = delete;
    TimerFdSource &operator=(const TimerFdSource &) = delete;

    int descriptor() const override { return m_fd; }

    bool arm() override {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        itimerspec spec{};
        spec.it_value.tv_sec = now.tv_sec + armedFor;
        if (timerfd_settime(m_fd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr) !=
            0) {
            qCWarning(lcNotify) << "Cannot arm the clock-change timer:" << std::strerror(errno);
            return false;
        }
        return true;
    }

    void disarm() override {
        const itimerspec none{};
        timerfd_settime(m_fd, 0, &none, nullptr);
    }

    bool takeChange() override {
        std::uint64_t expirations = 0;
        const ssize_t got = ::read(m_fd, &expirations, sizeof expirations);
        return got < 0 && errno == ECANCELED;
    }

private:
    int m_fd = -1;
};

} // namespace

ClockChangeWatcher::ClockChangeWatcher(QObject *parent)
    : ClockChangeWatcher(std::make_unique<TimerFdSource>(), parent) {}

ClockChangeWatcher::ClockChangeWatcher(std::unique_ptr<ClockChangeSource> source, QObject *parent)
    : QObject(parent)
    , m_source(std::move(source)) {
    if (m_source->descriptor() < 0)
        return;
    m_notifier = new QSocketNotifier(m_source->descriptor(), QSocketNotifier::Read, this);
    m_notifier->setEnabled(false);
    connect(m_notifier, &QSocketNotifier::activated, this, &ClockChangeWatcher::onReadable);
}

// The notifier goes before the descriptor it watches.
ClockChangeWatcher::~ClockChangeWatcher() {
    delete m_notifier;
}

void ClockChangeWatcher::setEnabled(bool enabled) {
    if (enabled == m_enabled || !m_notifier)
        return;
    m_enabled = enabled;
    if (enabled) {
        m_notifier->setEnabled(m_source->arm());
    } else {
        m_notifier->setEnabled(false);
        m_source->disarm();
    }
}

void ClockChangeWatcher::onReadable() {
    const bool changed = m_source->takeChange();
    // A cancelled timer stays cancelled until it is set again; an expired one needs the same.
    if (!m_source->arm())
        m_notifier->setEnabled(false);
    if (changed)
        Q_EMIT clockChanged();
}

} // namespace quillmere
