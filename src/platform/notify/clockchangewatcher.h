#pragma once

#include <QObject>

class QSocketNotifier;

namespace quillmere {

// Says when the wall clock was set, or the machine woke from suspend, without waking otherwise.
//
// A Linux timerfd on the real-time clock, armed far in the future with cancel-on-set: the kernel
// cancels it whenever the clock is set, and also on resume, and the descriptor turns readable.
// Nothing else ever makes it readable, so it costs no wake-ups while the clock runs normally.
class ClockChangeWatcher final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ClockChangeWatcher)
public:
    explicit ClockChangeWatcher(QObject *parent = nullptr);
    ~ClockChangeWatcher() override;

    // False where the kernel offers no such timer; then nothing is ever reported.
    bool isAvailable() const { return m_fd >= 0; }
    // Armed only while enabled.
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }

Q_SIGNALS:
    void clockChanged();

private:
    bool arm();
    void disarm();
    void onReadable();

    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
    bool m_enabled = false;
};

} // namespace quillmere
