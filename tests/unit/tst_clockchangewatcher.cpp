#include "platform/notify/clockchangewatcher.h"

#include <QSignalSpy>
#include <QStringList>
#include <QTest>

#include <memory>

#include <fcntl.h>
#include <unistd.h>

using namespace quillmere;

namespace {

// A clock the test sets: a pipe that turns readable when it is set, as the kernel's timer
// does, and a log of what the watcher asked of it.
class SettableClockSource final : public ClockChangeSource {
public:
    explicit SettableClockSource(QStringList &log)
        : m_log(log) {
        if (::pipe2(m_pipe, O_NONBLOCK | O_CLOEXEC) != 0)
            m_pipe[0] = m_pipe[1] = -1;
    }
    ~SettableClockSource() override {
        ::close(m_pipe[0]);
        ::close(m_pipe[1]);
    }
    SettableClockSource(const SettableClockSource &) = delete;
    SettableClockSource &operator=(const SettableClockSource &) = delete;

    // The clock was set (true) or the far-off timer merely expired (false).
    void happen(bool clockSet) {
        m_clockSet = clockSet;
        const char byte = 1;
        if (::write(m_pipe[1], &byte, 1) != 1)
            qWarning("cannot write to the pipe");
    }

    int descriptor() const override { return m_pipe[0]; }
    bool arm() override {
        m_log.append(QStringLiteral("arm"));
        return true;
    }
    void disarm() override { m_log.append(QStringLiteral("disarm")); }
    bool takeChange() override {
        char byte = 0;
        while (::read(m_pipe[0], &byte, 1) == 1) {
        }
        m_log.append(m_clockSet ? QStringLiteral("read change") : QStringLiteral("read expiry"));
        return m_clockSet;
    }

private:
    QStringList &m_log;
    int m_pipe[2] = {-1, -1};
    bool m_clockSet = false;
};

// "arm / read change / arm" as the list the log holds.
QStringList steps(const char *text) {
    return QString::fromLatin1(text).split(QStringLiteral(" / "));
}

struct Rig {
    Rig() {
        auto owned = std::make_unique<SettableClockSource>(log);
        source = owned.get();
        watcher = std::make_unique<ClockChangeWatcher>(std::move(owned));
    }
    QStringList log;
    SettableClockSource *source = nullptr;
    std::unique_ptr<ClockChangeWatcher> watcher;
};

} // namespace

class TestClockChangeWatcher : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void settingTheClockIsReportedAndWatchingGoesOn();
    void anExpiryIsNotAChange();
    void aChangeWhileDisabledWaitsUntilEnabled();
    void theKernelTimerIsThere();
};

void TestClockChangeWatcher::settingTheClockIsReportedAndWatchingGoesOn() {
    Rig rig;
    QVERIFY(rig.watcher->isAvailable());
    QSignalSpy changed(rig.watcher.get(), &ClockChangeWatcher::clockChanged);
    rig.watcher->setEnabled(true);
    rig.source->happen(true);
    QVERIFY(changed.wait(5000));
    rig.source->happen(true);
    QVERIFY(changed.wait(5000));
    QCOMPARE(changed.count(), 2);
    // Armed again after each change, as a cancelled timer needs.
    QCOMPARE(rig.log, steps("arm / read change / arm / read change / arm"));
}

void TestClockChangeWatcher::anExpiryIsNotAChange() {
    Rig rig;
    QSignalSpy changed(rig.watcher.get(), &ClockChangeWatcher::clockChanged);
    rig.watcher->setEnabled(true);
    rig.source->happen(false);
    // The read comes before any signal would, so once it is logged nothing more can follow.
    QTRY_COMPARE(rig.log.size(), 3);
    QCOMPARE(rig.log, steps("arm / read expiry / arm"));
    QCOMPARE(changed.count(), 0);
}

void TestClockChangeWatcher::aChangeWhileDisabledWaitsUntilEnabled() {
    Rig rig;
    QSignalSpy changed(rig.watcher.get(), &ClockChangeWatcher::clockChanged);
    rig.watcher->setEnabled(true);
    rig.watcher->setEnabled(false);
    rig.source->happen(true);
    QCOMPARE(rig.log, steps("arm / disarm"));
    // Enabled again, the watcher arms first and only then hears of it: exactly once.
    rig.watcher->setEnabled(true);
    QVERIFY(changed.wait(5000));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(rig.log, steps("arm / disarm / arm / read change / arm"));
}

void TestClockChangeWatcher::theKernelTimerIsThere() {
    ClockChangeWatcher watcher;
    QVERIFY(watcher.isAvailable());
    watcher.setEnabled(true);
    QVERIFY(watcher.isEnabled());
}

QTEST_GUILESS_MAIN(TestClockChangeWatcher)
#include "tst_clockchangewatcher.moc"
