#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

namespace quillmere {

// Where the watcher learns that the wall clock was set: a descriptor that turns readable then.
class ClockChangeSource {
public:
    virtual ~ClockChangeSource() = default;
    // Readable once something happened; below 0 where no such source exists.
    virtual int descriptor() const = 0;
    // Starts watching (again); false when that failed.
    virtual bool arm() = 0;
    virtual void disarm() = 0;
    // After the descriptor turned readable: reads what happened, true when the clock was set.
    virtual bool takeChange() = 0;
};

// Says when the wall clock was set, or the machine woke from suspend, without waking otherwise.
//
// By default a Linux timerfd on the real-time clock, armed far in the future with cancel-on-set:
// the kernel cancels it whenever the clock is set, and also on resume, and the descriptor turns
// readable. Nothing else ever makes it readable, so it costs no wake-ups while the clock runs
// normally.
class ClockChangeWatcher final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ClockChangeWatcher)
public:
    explicit ClockChangeWatcher(QObject *parent = nullptr);
    explicit ClockChangeWatcher(std::unique_ptr<ClockChangeSource> source,
                                QObject *parent = nullptr);
    ~ClockChangeWatcher() override;

    // False where the kernel offers no such timer; then nothing is ever reported.
    bool isAvailable() const { return m_source->descriptor() >= 0; }
    // Armed only while enabled.
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }

Q_SIGNALS:
    void clockChanged();

private:
    void onReadable();

    std::unique_ptr<ClockChangeSource> m_source;
    QSocketNotifier *m_notifier = nullptr;
    bool m_enabled = false;
};

} // namespace quillmere
