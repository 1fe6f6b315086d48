#pragma once

#include <QDBusConnection>
#include <QObject>

namespace quillmere {

// Tells when the machine has woken from suspend, from logind's PrepareForSleep(false) on the
// system bus. Monotonic timers stood still while it slept, so whoever plans by the wall clock
// plans again, and the data is stale.
class SleepWatcher final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SleepWatcher)
public:
    // Usually the system bus; tests hand in a private bus with a stand-in for logind.
    explicit SleepWatcher(const QDBusConnection &bus, QObject *parent = nullptr);
    ~SleepWatcher() override;

    // False when there is no bus to listen on.
    bool isListening() const { return m_listening; }

Q_SIGNALS:
    void resumed();

private Q_SLOTS:
    void onPrepareForSleep(bool goingToSleep);

private:
    QDBusConnection m_bus;
    bool m_listening = false;
};

} // namespace quillmere
