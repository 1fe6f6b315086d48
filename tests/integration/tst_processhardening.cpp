// The running program's memory is closed to other programs of the same user: no core dump, no
// debugger attached.
#include "app/processhardening.h"

#include <QTest>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

class TestProcessHardening final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // In a child, so this test program itself stays debuggable.
    void processIsNoLongerDumpable() {
        QCOMPARE(::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 1);
        const pid_t child = ::fork();
        if (child == 0) {
            const bool hardened = quillmere::keepMemoryFromOtherProcesses();
            ::_exit(hardened && ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) == 0 ? 0 : 1);
        }
        QVERIFY(child > 0);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
    }
};

QTEST_GUILESS_MAIN(TestProcessHardening)
#include "tst_processhardening.moc"
