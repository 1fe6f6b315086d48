// One running app per user: a second launch reaches the first through a local socket.
#include "app/singleinstance.h"

#include <QFile>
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
        QVERIFY(!first.notifyRunningInstance());
        QVERIFY(first.listen());
        QSignalSpy shown(&first, &SingleInstance::showRequested);

        SingleInstance second(path);
        QVERIFY(second.notifyRunningInstance());
        QVERIFY(shown.wait(2000));
        QCOMPARE(shown.count(), 1);
    }

    void staleSocketIsReplaced() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("quillmere.socket"));
        {
            // A crashed run leaves its socket file behind with nobody answering.
            QLocalServer crashed;
            crashed.setSocketOptions(QLocalServer::UserAccessOption);
            QVERIFY(crashed.listen(path));
            crashed.close();
            QFile leftover(path);
            if (!leftover.exists()) {
                QVERIFY(leftover.open(QIODevice::WriteOnly));
                leftover.close();
            }
        }
        SingleInstance next(path);
        QVERIFY(!next.notifyRunningInstance());
        QVERIFY(next.listen());
        QSignalSpy shown(&next, &SingleInstance::showRequested);
        SingleInstance later(path);
        QVERIFY(later.notifyRunningInstance());
        QVERIFY(shown.wait(2000));
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
