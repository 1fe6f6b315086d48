// `quillmere --history`, run as its own process against a history file in a temporary state
// folder, also while another connection is writing to it.
#include "platform/history/sqlitehistorystore.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

using namespace quillmere;

namespace {

struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

HistoryRow rowDaysAgo(int days, qint64 total) {
    HistoryRow row;
    row.time =
        QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC).addDays(-days);
    row.total = total;
    row.cash = 5;
    return row;
}

} // namespace

class TestHistoryCommand : public QObject {
    Q_OBJECT

    Run run(const QStringList &arguments) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_STATE_HOME"), m_state.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_state.filePath(QStringLiteral("config")));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(QUILLMERE_BINARY), arguments);
        if (!process.waitForFinished(30000))
            process.kill();
        return {process.exitCode(), process.readAllStandardOutput(),
                process.readAllStandardError()};
    }

    QString databasePath() const {
        return m_state.filePath(QStringLiteral("quillmere/history.sqlite"));
    }

    QTemporaryDir m_state;

private Q_SLOTS:
    void init() {
        QFile::remove(databasePath());
        SqliteHistoryStore store(databasePath());
        for (int days : {40, 2, 1})
            QVERIFY(store.append(rowDaysAgo(days, 1000 - days), rowDaysAgo(400, 0).time));
    }

    void printsCsvWhileAWriterHoldsTheFile() {
        // A running app in the middle of a write: the command still reads what was committed.
        sqlite3 *writer = nullptr;
        QCOMPARE(sqlite3_open_v2(QFile::encodeName(databasePath()).constData(), &writer,
                                 SQLITE_OPEN_READWRITE, nullptr),
                 SQLITE_OK);
        QCOMPARE(
            sqlite3_exec(writer, "BEGIN IMMEDIATE; DELETE FROM samples", nullptr, nullptr, nullptr),
            SQLITE_OK);
        const Run result = run({QStringLiteral("--history"), QStringLiteral("--csv")});
        sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(writer);
        QVERIFY2(result.exitCode == 0, result.err.constData());
        const QList<QByteArray> lines = result.out.trimmed().split('\n');
        QCOMPARE(lines.size(), 4);
        QVERIFY(lines[0].startsWith("time,strength,"));
        QVERIFY(lines[1].contains(",960,5,"));
        QVERIFY(lines[3].contains(",999,5,"));
    }

    void daysLimitsTheRows() {
        const Run result = run({QStringLiteral("--history"), QStringLiteral("--days"),
                                QStringLiteral("30"), QStringLiteral("--json")});
        QVERIFY2(result.exitCode == 0, result.err.constData());
        const QJsonArray rows = QJsonDocument::fromJson(result.out).array();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).toObject().value(QLatin1String("total")).toInteger(), 998);
    }

    void badDaysAreRefused_data() {
        QTest::addColumn<QString>("days");
        QTest::newRow("zero") << "0";
        QTest::newRow("negative") << "-3";
        QTest::newRow("words") << "week";
    }

    void badDaysAreRefused() {
        QFETCH(QString, days);
        const Run result = run({QStringLiteral("--history"), QStringLiteral("--days"), days});
        QCOMPARE(result.exitCode, 2);
        QVERIFY(result.out.isEmpty());
    }

    void noDatabaseIsNoHistoryAndCreatesNothing() {
        QFile::remove(databasePath());
        const Run result = run({QStringLiteral("--history")});
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.out, "No history yet.\n");
        QVERIFY(!QFileInfo::exists(databasePath()));
    }

    void anUnreadableFileFailsAndStaysPut() {
        QFile::remove(databasePath());
        QFile file(databasePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("not sqlite ").repeated(500));
        file.close();
        const Run result = run({QStringLiteral("--history"), QStringLiteral("--csv")});
        QCOMPARE(result.exitCode, 1);
        QVERIFY(result.err.contains("cannot read the history"));
        QVERIFY(!QFileInfo::exists(databasePath() + QStringLiteral(".damaged")));
    }
};

QTEST_GUILESS_MAIN(TestHistoryCommand)
#include "tst_historycommand.moc"
