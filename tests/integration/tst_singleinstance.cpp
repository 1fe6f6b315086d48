// One running app per user: a second launch reaches the first and never starts a second poller.
#include "app/singleinstance.h"

#include <QFile>
#include <QHostInfo>
#include <QLocalServer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace quillmere;

class TestSingleInstance : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void secondLaunchAsksTheFirstToShow() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("quillmere.socket"));
        SingleInstance first(path);
        QVERIFY(first.claim() == SingleInstance::Claim::claimed);
        QSignalSpy shown(&first, &SingleInstance::showRequested);

        SingleInstance second(path);
        QVERIFY(second.claim() == SingleInstance::Claim::otherInstanceRunning);
        QVERIFY(shown.wait(2000));
        QCOMPARE(shown.count(), 1);
    }

    void leftoversOfACrashedRunAreTakenOver() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("quillmere.socket"));
        {
            // A crashed run leaves its socket and a lock naming a process that is gone.
            QLocalServer crashed;
            QVERIFY(crashed.listen(path));
            QFile lock(path + QStringLiteral(".lock"));
            QVERIFY(lock.open(QIODevice::WriteOnly));
            lock.write("2147483646\nquillmere\n" + QHostInfo::localHostName().toUtf8() + "\n");
        }
        SingleInstance next(path);
        QVERIFY(next.claim() == SingleInstance::Claim::claimed);
        QSignalSpy shown(&next, &SingleInstance::showRequested);
        SingleInstance later(path);
        QVERIFY(later.claim() == SingleInstance::Claim::otherInstanceRunning);
        QVERIFY(shown.wait(2000));
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
