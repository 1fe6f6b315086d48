#include "platform/history/sqlitehistorystore.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <sqlite3.h>

#include <csignal>
#include <cstdio>

using namespace quillmere;

namespace {

const char *const writerVariable = "QUILLMERE_TEST_HISTORY_WRITER";

QDateTime hour(int n) {
    return QDateTime(QDate(2026, 1, 1), QTime(0, 0), QTimeZone::utc()).addSecs(3600 * qint64(n));
}

HistoryRow rowAt(int n) {
    HistoryRow row;
    row.time = hour(n);
    row.strength = 1000 + n;
    row.defense = 2000 + n;
    row.speed = 3000 + n;
    row.dexterity = 4000 + n;
    row.total = row.strength + row.defense + row.speed + row.dexterity;
    row.cash = 100 * n;
    row.vault = 5'000'000'000 + n;
    row.points = n;
    row.energyMaximum = 150;
    row.nerveMaximum = 60;
    row.happyMaximum = 5025;
    row.lifeMaximum = 7500;
    return row;
}

const QDateTime longAgo = hour(-100000);

QString integrityOf(const QString &path) {
    sqlite3 *db = nullptr;
    QString answer;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            answer = QString::fromUtf8(
                reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
    }
    sqlite3_close_v2(db);
    return answer;
}

// Runs `sql` on its own connection; the SQLite result code.
int executeOn(const QString &path, const char *sql) {
    sqlite3 *db = nullptr;
    int code =
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (code == SQLITE_OK)
        code = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    sqlite3_close_v2(db);
    return code;
}

// The child of the kill test: writes one row after another and says so after each commit.
int runWriter(const QString &path) {
    SqliteHistoryStore store(path);
    for (int n = 0;; ++n) {
        if (!store.append(rowAt(n), longAgo))
            return 1;
        std::printf("%d\n", n);
        std::fflush(stdout);
    }
}

} // namespace

class TestSqliteHistoryStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void rowsComeBackInOrderFromTheirStart();
    void aWriteDropsRowsPastTheKeptDays();
    void aSecondRowForTheSameTimeReplacesTheFirst();
    void theFileAndItsJournalArePrivate();
    void aReadOnlyStoreCreatesNothing();
    void aReaderIsNotHeldUpByAnOpenWrite();
    void damagedFilesAreKeptAside_data();
    void damagedFilesAreKeptAside();
    void aReadOnlyStoreLeavesADamagedFileAlone();
    void aNewerSchemaIsNotWritten();
    void clearRemovesEveryRow();
    void aKilledWriterLeavesEveryCommittedRow();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

void TestSqliteHistoryStore::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_path = m_dir->filePath(QStringLiteral("state/quillmere/history.sqlite"));
}

void TestSqliteHistoryStore::rowsComeBackInOrderFromTheirStart() {
    SqliteHistoryStore store(m_path);
    for (int n : {3, 1, 2, 0})
        QVERIFY2(store.append(rowAt(n), longAgo), qPrintable(store.lastError()));
    const auto rows = store.rowsSince(hour(1));
    QVERIFY(rows);
    QCOMPARE(*rows, (QList<HistoryRow>{rowAt(1), rowAt(2), rowAt(3)}));
    QCOMPARE(store.lastRowTime(), hour(3));
    QCOMPARE(SqliteHistoryStore(m_path).rowsSince(longAgo)->size(), 4);
    QVERIFY(store.damageNotice().isEmpty());
}

void TestSqliteHistoryStore::aWriteDropsRowsPastTheKeptDays() {
    SqliteHistoryStore store(m_path);
    for (int n = 0; n < 5; ++n)
        QVERIFY(store.append(rowAt(n), longAgo));
    QVERIFY(store.append(rowAt(5), hour(3)));
    QCOMPARE(*store.rowsSince(longAgo), (QList<HistoryRow>{rowAt(3), rowAt(4), rowAt(5)}));
}

void TestSqliteHistoryStore::aSecondRowForTheSameTimeReplacesTheFirst() {
    SqliteHistoryStore store(m_path);
    QVERIFY(store.append(rowAt(0), longAgo));
    HistoryRow again = rowAt(0);
    again.cash = 42;
    QVERIFY(store.append(again, longAgo));
    QCOMPARE(*store.rowsSince(longAgo), QList<HistoryRow>{again});
}

void TestSqliteHistoryStore::theFileAndItsJournalArePrivate() {
    SqliteHistoryStore store(m_path);
    QVERIFY(store.append(rowAt(0), longAgo));
    const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner;
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther |
                                      QFile::WriteOther | QFile::ExeGroup | QFile::ExeOther;
    QCOMPARE(QFile::permissions(m_path) & (owner | others), owner);
    QCOMPARE(QFile::permissions(QFileInfo(m_path).path()) & others, QFile::Permissions());
    // A second connection keeps the journal files in place while the store writes.
    sqlite3 *holder = nullptr;
    QCOMPARE(sqlite3_open_v2(QFile::encodeName(m_path).constData(), &holder, SQLITE_OPEN_READWRITE,
                             nullptr),
             SQLITE_OK);
    QCOMPARE(sqlite3_exec(holder, "SELECT count(*) FROM samples", nullptr, nullptr, nullptr),
             SQLITE_OK);
    QVERIFY(store.append(rowAt(1), longAgo));
    for (const char *suffix : {"-wal", "-shm"}) {
        const QString journal = m_path + QLatin1String(suffix);
        QVERIFY2(QFileInfo::exists(journal), suffix);
        QCOMPARE(QFile::permissions(journal) & others, QFile::Permissions());
    }
    sqlite3_close_v2(holder);
}

void TestSqliteHistoryStore::aReadOnlyStoreCreatesNothing() {
    SqliteHistoryStore reader(m_path, SqliteHistoryStore::Access::readOnly);
    QCOMPARE(reader.rowsSince(longAgo), QList<HistoryRow>());
    QVERIFY(!reader.lastRowTime());
    QVERIFY(!reader.append(rowAt(0), longAgo));
    QVERIFY(!reader.clear());
    QVERIFY(!QFileInfo::exists(QFileInfo(m_path).path()));
}

void TestSqliteHistoryStore::aReaderIsNotHeldUpByAnOpenWrite() {
    SqliteHistoryStore writer(m_path);
    QVERIFY(writer.append(rowAt(0), longAgo));
    // Another writer is in the middle of a transaction: readers still see what was committed.
    sqlite3 *open = nullptr;
    QCOMPARE(sqlite3_open_v2(QFile::encodeName(m_path).constData(), &open, SQLITE_OPEN_READWRITE,
                             nullptr),
             SQLITE_OK);
    QCOMPARE(sqlite3_exec(open,
                          "BEGIN IMMEDIATE; DELETE FROM samples; INSERT INTO samples VALUES "
                          "(1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)",
                          nullptr, nullptr, nullptr),
             SQLITE_OK);
    SqliteHistoryStore reader(m_path, SqliteHistoryStore::Access::readOnly);
    const auto rows = reader.rowsSince(longAgo);
    QVERIFY2(rows, qPrintable(reader.lastError()));
    QCOMPARE(*rows, QList<HistoryRow>{rowAt(0)});
    sqlite3_exec(open, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(open);
}

void TestSqliteHistoryStore::damagedFilesAreKeptAside_data() {
    QTest::addColumn<QByteArray>("damage");
    QTest::newRow("not a database") << QByteArray("this is not a database\n").repeated(400);
    QTest::newRow("header overwritten") << QByteArray("header");
    QTest::newRow("truncated") << QByteArray("truncate");
    QTest::newRow("pages scrambled") << QByteArray("scramble");
}

void TestSqliteHistoryStore::damagedFilesAreKeptAside() {
    QFETCH(QByteArray, damage);
    QVERIFY(SqliteHistoryStore(m_path).append(rowAt(0), longAgo));
    // Enough rows for several pages, in one statement.
    QCOMPARE(executeOn(m_path, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                               "WHERE i < 500) INSERT INTO samples SELECT i * 3600, i, i, i, i, "
                               "4 * i, i, i, i, 150, 60, 5025, 7500 FROM n"),
             SQLITE_OK);
    QFile file(m_path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    const QByteArray before = file.readAll();
    QVERIFY(before.size() > 4096 * 3);
    if (damage == "header") {
        file.seek(0);
        file.write(QByteArray(16, 'x'));
    } else if (damage == "truncate") {
        file.resize(before.size() / 2 + 100);
    } else if (damage == "scramble") {
        // The second page onward, keeping the header readable.
        file.seek(4096);
        file.write(QByteArray(4096 * 2, char(0x5a)));
    } else {
        file.resize(0);
        file.write(damage);
    }
    file.close();
    const QByteArray damaged = [&] {
        QFile again(m_path);
        return again.open(QIODevice::ReadOnly) ? again.readAll() : QByteArray();
    }();

    SqliteHistoryStore store(m_path);
    QVERIFY2(store.append(rowAt(500), longAgo), qPrintable(store.lastError()));
    QCOMPARE(*store.rowsSince(longAgo), QList<HistoryRow>{rowAt(500)});
    QCOMPARE(integrityOf(m_path), QStringLiteral("ok"));
    QVERIFY(store.damageNotice().contains(QLatin1String("history.sqlite.damaged")));
    QFile kept(m_path + QStringLiteral(".damaged"));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), damaged);

    // Said once: the next write finds a sound file and adds nothing.
    store.clearDamageNotice();
    QVERIFY(store.append(rowAt(501), longAgo));
    QVERIFY(store.damageNotice().isEmpty());
}

void TestSqliteHistoryStore::aReadOnlyStoreLeavesADamagedFileAlone() {
    QVERIFY(QFileInfo(m_path).dir().mkpath(QStringLiteral(".")));
    QFile file(m_path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("garbage ").repeated(1000));
    file.close();
    SqliteHistoryStore reader(m_path, SqliteHistoryStore::Access::readOnly);
    QVERIFY(!reader.rowsSince(longAgo));
    QVERIFY(!reader.lastError().isEmpty());
    QVERIFY(!QFileInfo::exists(m_path + QStringLiteral(".damaged")));
    QCOMPARE(QFileInfo(m_path).size(), 8000);
}

void TestSqliteHistoryStore::aNewerSchemaIsNotWritten() {
    {
        SqliteHistoryStore store(m_path);
        QVERIFY(store.append(rowAt(0), longAgo));
    }
    QCOMPARE(executeOn(m_path, "PRAGMA user_version=99"), SQLITE_OK);
    SqliteHistoryStore store(m_path);
    QVERIFY(!store.append(rowAt(1), longAgo));
    QVERIFY(store.lastError().contains(QLatin1String("newer")));
    QCOMPARE(
        SqliteHistoryStore(m_path, SqliteHistoryStore::Access::readOnly).rowsSince(longAgo)->size(),
        1);
    QVERIFY(!QFileInfo::exists(m_path + QStringLiteral(".damaged")));
}

void TestSqliteHistoryStore::clearRemovesEveryRow() {
    SqliteHistoryStore store(m_path);
    for (int n = 0; n < 3; ++n)
        QVERIFY(store.append(rowAt(n), longAgo));
    QVERIFY(store.clear());
    QCOMPARE(store.rowsSince(longAgo), QList<HistoryRow>());
    QVERIFY(!store.lastRowTime());
    QVERIFY(store.append(rowAt(9), longAgo));
    QCOMPARE(store.lastRowTime(), hour(9));
}

void TestSqliteHistoryStore::aKilledWriterLeavesEveryCommittedRow() {
    QProcess writer;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(writerVariable), m_path);
    writer.setProcessEnvironment(environment);
    writer.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(writer.waitForStarted());
    int lastCommitted = -1;
    QByteArray pending;
    while (lastCommitted < 100) {
        QVERIFY2(writer.waitForReadyRead(30000), "the writer stopped");
        pending += writer.readAllStandardOutput();
        const qsizetype end = pending.lastIndexOf('\n');
        if (end < 0)
            continue;
        const QList<QByteArray> lines = pending.left(end).split('\n');
        lastCommitted = lines.last().toInt();
        pending.remove(0, end + 1);
    }
    // Mid-write: the child never stops between rows.
    ::kill(pid_t(writer.processId()), SIGKILL);
    QVERIFY(writer.waitForFinished());

    QCOMPARE(integrityOf(m_path), QStringLiteral("ok"));
    SqliteHistoryStore reader(m_path, SqliteHistoryStore::Access::readOnly);
    const auto rows = reader.rowsSince(longAgo);
    QVERIFY2(rows, qPrintable(reader.lastError()));
    // Every row it reported, and at most the one it was writing when killed.
    QVERIFY(rows->size() >= lastCommitted + 1);
    for (qsizetype n = 0; n < rows->size(); ++n)
        QCOMPARE(rows->at(n), rowAt(int(n)));
    QVERIFY(SqliteHistoryStore(m_path).append(rowAt(100000), longAgo));
}

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsSet(writerVariable))
        return runWriter(qEnvironmentVariable(writerVariable));
    QCoreApplication app(argc, argv);
    TestSqliteHistoryStore test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sqlitehistorystore.moc"
