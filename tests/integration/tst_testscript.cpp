// The test command cleans up after itself: its throw-away session folder is gone when it ends,
// whether the tests passed or not, and their outcome is its exit status.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString sourceRoot = QStringLiteral(QUILLMERE_TEST_DATA "/../..");

bool writeExecutable(const QString &path, const QByteArray &text) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text);
    file.close();
    return file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

class TestTestScript : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sandboxIsRemoved_data() {
        QTest::addColumn<QStringList>("ctestArguments");
        QTest::addColumn<bool>("succeeds");

        // An empty build folder has no tests: fine by default, a failure when asked for some.
        QTest::newRow("tests pass") << QStringList() << true;
        QTest::newRow("tests fail") << QStringList{QStringLiteral("--no-tests=error")} << false;
    }

    void sandboxIsRemoved() {
        QFETCH(QStringList, ctestArguments);
        QFETCH(bool, succeeds);

        // The real script in a copy of the tree whose install, format and build steps do
        // nothing, so only the session part runs.
        QTemporaryDir work;
        QVERIFY(work.isValid());
        const QDir root(work.filePath(QStringLiteral("root")));
        QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("scripts"))));
        QVERIFY(QDir().mkpath(work.filePath(QStringLiteral("build"))));
        QVERIFY(QDir().mkpath(work.filePath(QStringLiteral("tmp"))));
        // The real script, with the helper it reads its build folder from.
        for (const QString &name : {QStringLiteral("test"), QStringLiteral("builddir")}) {
            QFile script(sourceRoot + QStringLiteral("/scripts/") + name);
            QVERIFY(script.open(QIODevice::ReadOnly));
            QVERIFY(writeExecutable(root.filePath(QStringLiteral("scripts/") + name),
                                    script.readAll()));
        }
        for (const QString &step :
             {QStringLiteral("deps"), QStringLiteral("build"), QStringLiteral("check-format")}) {
            QVERIFY(writeExecutable(root.filePath(QStringLiteral("scripts/") + step),
                                    "#!/bin/sh\nexit 0\n"));
        }

        QProcess run;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), work.filePath(QStringLiteral("tmp")));
        environment.insert(QStringLiteral("QUILLMERE_BUILD_DIR"),
                           work.filePath(QStringLiteral("build")));
        environment.insert(QStringLiteral("CI"), QStringLiteral("true"));
        run.setProcessEnvironment(environment);
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(QStringLiteral("bash"),
                  QStringList{root.filePath(QStringLiteral("scripts/test"))} + ctestArguments);
        QVERIFY(run.waitForFinished(60000));
        const QByteArray output = run.readAll();

        QCOMPARE(run.exitStatus(), QProcess::NormalExit);
        QVERIFY2((run.exitCode() == 0) == succeeds, output.constData());
        const QStringList left = QDir(work.filePath(QStringLiteral("tmp")))
                                     .entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char(' '))));
    }
};

QTEST_GUILESS_MAIN(TestTestScript)
#include "tst_testscript.moc"
