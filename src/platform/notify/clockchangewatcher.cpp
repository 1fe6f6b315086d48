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

} // namespace

ClockChangeWatcher::ClockChangeWatcher(QObject *parent)
    : QObject(parent) {
    m_fd = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_fd < 0) {
        qCWarning(lcNotify) << "No clock-change timer:" << std::strerror(errno);
        return;
    }
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    m_notifier->setEnabled(false);
    connect(m_notifier, &QSocketNotifier::activated, this, &ClockChangeWatcher::onReadable);
}

ClockChangeWatcher::~ClockChangeWatcher() {
    if (m_fd < 0)
        return;
    delete m_notifier;
    ::close(m_fd);
}

void ClockChangeWatcher::setEnabled(bool enabled) {
    if (enabled == m_enabled || m_fd < 0)
        return;
    m_enabled = enabled;
    if (enabled) {
        m_notifier->setEnabled(arm());
    } else {
        m_notifier->setEnabled(false);
        disarm();
    }
}

bool ClockChangeWatcher::arm() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    itimerspec spec{};
    spec.it_value.tv_sec = now.tv_sec + armedFor;
    if (timerfd_settime(m_fd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr) != 0) {
        qCWarning(lcNotify) << "Cannot arm the clock-change timer:" << std::strerror(errno);
        return false;
    }
    return true;
}

void ClockChangeWatcher::disarm() {
    const itimerspec none{};
    timerfd_settime(m_fd, 0, &none, nullptr);
}

void ClockChangeWatcher::onReadable() {
    std::uint64_t expirations = 0;
    const ssize_t got = ::read(m_fd, &expirations, sizeof expirations);
    const bool changed = got < 0 && errno == ECANCELED;
    // A cancelled timer stays cancelled until it is set again; an expired one needs the same.
    if (!arm())
        m_notifier->setEnabled(false);
    if (changed)
        Q_EMIT clockChanged();
}

} // namespace quillmere
