// One running app per user: a second launch reaches the first and never starts a second poller,
// and nothing another user or another program leaves behind keeps the app from starting.
#include "app/singleinstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QLocalServer>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace quillmere;

namespace {

constexpr uid_t otherUser = 65534; // nobody

QFile::Permissions privateFolder() {
    return QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser |
           QFile::WriteUser | QFile::ExeUser;
}

void writeLock(const QString &path, qint64 pid, const QByteArray &application) {
    QFile lock(path);
    QVERIFY(lock.open(QIODevice::WriteOnly));
    lock.write(QByteArray::number(pid) + '\n' + application + '\n' +
               QHostInfo::localHostName().toUtf8() + '\n');
}

// Sets or clears an environment variable for one test and restores it afterwards.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char *name, const QString &value)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name)) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value.toLocal8Bit());
    }
    ~ScopedEnvironment() {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void secondLaunchAsksTheFirstToShow() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("quillmere.socket"));
        SingleInstance first(path);
        QVERIFY(first.claim() == SingleInstance::Claim::claimed);
        QVERIFY(first.listen());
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
            writeLock(path + QStringLiteral(".lock"), 2147483646, "quillmere");
        }
        SingleInstance next(path);
        QVERIFY(next.claim() == SingleInstance::Claim::claimed);
        QVERIFY(next.listen());
        QSignalSpy shown(&next, &SingleInstance::showRequested);
        SingleInstance later(path);
        QVERIFY(later.claim() == SingleInstance::Claim::otherInstanceRunning);
        QVERIFY(shown.wait(2000));
    }

    void lockOfAnythingButUsIsStale_data() {
        QTest::addColumn<QString>("holder");
        // A live process that the lock names under its own name passes QLockFile's test.
        QTest::newRow("another program") << QStringLiteral("other program");
        QTest::newRow("this program, run by another user") << QStringLiteral("other user");
        QTest::newRow("lock file of another user") << QStringLiteral("foreign file");
    }

    void lockOfAnythingButUsIsStale() {
        QFETCH(QString, holder);
        const bool needsRoot = holder != QLatin1String("other program");
        if (needsRoot && ::geteuid() != 0)
            QSKIP("needs root to act as another user");

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("quillmere.socket"));
        const QString lockPath = path + QStringLiteral(".lock");
        const QString ownName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();

        QProcess process;
        if (holder == QLatin1String("foreign file")) {
            // Names this very process, which QLockFile takes for a live holder.
            writeLock(lockPath, QCoreApplication::applicationPid(), ownName.toUtf8());
            QCOMPARE(::chown(QFile::encodeName(lockPath).constData(), otherUser, otherUser), 0);
        } else {
            QString program = QStandardPaths::findExecutable(QStringLiteral("sleep"));
            QVERIFY(!program.isEmpty());
            QString expected = QStringLiteral("sleep");
            QStringList arguments{QStringLiteral("30")};
            if (holder == QLatin1String("other user")) {
                // A copy of sleep that bears our name, in a folder the other user may enter.
                QVERIFY(QFile::setPermissions(dir.path(), privateFolder() | QFile::ExeOther |
                                                              QFile::ReadOther));
                const QString copy = dir.filePath(ownName);
                QVERIFY(QFile::copy(program, copy));
                arguments = QStringList{QStringLiteral("--reuid=%1").arg(otherUser),
                                        QStringLiteral("--regid=%1").arg(otherUser),
                                        QStringLiteral("--clear-groups"), copy} +
                            arguments;
                program = QStringLiteral("setpriv");
                expected = ownName;
            }
            process.start(program, arguments);
            QVERIFY(process.waitForStarted());
            // Once the exec has happened the process shows the program the lock will name.
            const QString exe = QStringLiteral("/proc/%1/exe").arg(process.processId());
            QTRY_COMPARE(QFileInfo(QFile::symLinkTarget(exe)).fileName(), expected);
            writeLock(lockPath, process.processId(), expected.toUtf8());
        }

        SingleInstance next(path);
        QVERIFY(next.claim() == SingleInstance::Claim::claimed);
        QCOMPARE(QFileInfo(lockPath).ownerId(), ::geteuid());
        process.kill();
        process.waitForFinished();
    }

    // A socket someone else put in place of ours is not told anything; the lock still says
    // that we run, so no second instance starts.
    void foreignSocketIsNotSpokenTo() {
        if (::geteuid() != 0)
            QSKIP("needs root to act as another user");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("quillmere.socket"));
        SingleInstance first(path);
        QVERIFY(first.claim() == SingleInstance::Claim::claimed);
        QVERIFY(first.listen());
        QCOMPARE(::lchown(QFile::encodeName(path).constData(), otherUser, otherUser), 0);
        QSignalSpy shown(&first, &SingleInstance::showRequested);

        SingleInstance second(path);
        QVERIFY(second.claim() == SingleInstance::Claim::otherInstanceRunning);
        // A knock, had there been one, is queued already; let it through.
        QTest::qWait(200);
        QCOMPARE(shown.count(), 0);
    }

    void folderOnlyTheUserCanReach_data() {
        QTest::addColumn<QString>("runtime"); // "private", "open", "missing" or "unset"
        QTest::addColumn<bool>("cacheSet");
        QTest::addColumn<bool>("inRuntime");
        // The login's own runtime folder (/run/user/<uid>) exists and is private.
        QTest::addColumn<bool>("loginFolder");

        QTest::newRow("private runtime folder")
            << QStringLiteral("private") << true << true << true;
        QTest::newRow("no runtime folder") << QStringLiteral("unset") << true << false << false;
        QTest::newRow("runtime folder others can enter")
            << QStringLiteral("open") << true << false << false;
        QTest::newRow("runtime folder missing")
            << QStringLiteral("missing") << true << false << false;
        QTest::newRow("no runtime folder, no cache variable")
            << QStringLiteral("unset") << false << false << false;
        // The same place as with the variable, so the two starts meet.
        QTest::newRow("variable unset, the login's folder exists")
            << QStringLiteral("unset") << true << true << true;
    }

    void folderOnlyTheUserCanReach() {
        QFETCH(QString, runtime);
        QFETCH(bool, cacheSet);
        QFETCH(bool, inRuntime);
        QFETCH(bool, loginFolder);

        QTemporaryDir dir;
        const QString runtimePath = dir.filePath(QStringLiteral("runtime"));
        if (loginFolder || runtime == QLatin1String("private") ||
            runtime == QLatin1String("open")) {
            QVERIFY(QDir().mkpath(runtimePath));
            QFile::Permissions permissions = privateFolder();
            if (runtime == QLatin1String("open"))
                permissions |=
                    QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
            QVERIFY(QFile::setPermissions(runtimePath, permissions));
        }
        // A cache folder left open by some other program is tightened, not trusted as it is.
        const QString cachePath = dir.filePath(QStringLiteral("cache"));
        QVERIFY(QDir().mkpath(cachePath + QStringLiteral("/quillmere")));
        QVERIFY(QFile::setPermissions(cachePath + QStringLiteral("/quillmere"),
                                      privateFolder() | QFile::ReadOther | QFile::ExeOther));
        const QString home = dir.filePath(QStringLiteral("home"));
        ScopedEnvironment runtimeVariable(
            "XDG_RUNTIME_DIR", runtime == QLatin1String("unset") ? QString() : runtimePath);
        ScopedEnvironment cacheVariable("XDG_CACHE_HOME", cacheSet ? cachePath : QString());
        ScopedEnvironment homeVariable("HOME", home);

        const QString socket = SingleInstance::defaultSocketPath(runtimePath);
        const QString folder = inRuntime  ? runtimePath
                               : cacheSet ? cachePath + QStringLiteral("/quillmere")
                                          : home + QStringLiteral("/.cache/quillmere");
        QCOMPARE(socket, folder + QStringLiteral("/quillmere.socket"));
        struct stat info {};
        QCOMPARE(::lstat(QFile::encodeName(folder).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, mode_t(0700));
        QCOMPARE(info.st_uid, ::geteuid());

        SingleInstance instance(socket);
        QVERIFY(instance.claim() == SingleInstance::Claim::claimed);
        QVERIFY(instance.listen());
    }

    // The lock is decided before any GUI exists: a second launch of the real program leaves
    // even where no GUI could start.
    void secondLaunchBuildsNoGui() {
        QTemporaryDir dir;
        QVERIFY(QFile::setPermissions(dir.path(), privateFolder()));
        SingleInstance first(dir.filePath(QStringLiteral("quillmere.socket")));
        QVERIFY(first.claim() == SingleInstance::Claim::claimed);
        QVERIFY(first.listen());
        QSignalSpy shown(&first, &SingleInstance::showRequested);

        QProcess second;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
        // Building a QApplication on this platform would abort the program.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("no-such-platform"));
        second.setProcessEnvironment(environment);
        second.start(QStringLiteral(QUILLMERE_BINARY), QStringList());
        QVERIFY(second.waitForStarted());
        QVERIFY(shown.wait(10000));
        // It may have ended while the knock was handled.
        QVERIFY(second.state() == QProcess::NotRunning || second.waitForFinished(10000));
        const QByteArray output = second.readAllStandardOutput() + second.readAllStandardError();
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QVERIFY2(second.exitCode() == 0, output.constData());
        QVERIFY2(output.contains("already running"), output.constData());
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
