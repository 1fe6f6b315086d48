/*
 * Keeps history rows in one SQLite file, opening the library and the database afresh for each
 * operation and closing both afterwards. The public methods pass their SQL as a function to run(),
 * which opens the connection, checks and migrates the schema, and calls the function. Results
 * travel as an Outcome: a damaged file in a writable store is renamed aside, after which a write
 * starts over on a new file and a read stops. The helpers share `m_api`, which is set only while
 * run() is active, so they must not be called outside it.
 */
#include "platform/history/sqlitehistorystore.h"

#include "core/util/privatefiles.h"
#include "core/util/statefolder.h"
#include "platform/history/sqlitelibrary.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QScopeGuard>

#include <array>
#include <fcntl.h>
#include <unistd.h>

namespace quillmere {

namespace {

Q_LOGGING_CATEGORY(lcHistory, "com.quillmere.History")

// Step i takes the schema from version i to i + 1. Appending a step is how the schema grows;
// a step never changes once released.
const std::array<const char *, 1> migrations{
    "CREATE TABLE samples ("
    " time INTEGER PRIMARY KEY,"
    " strength INTEGER NOT NULL, defense INTEGER NOT NULL, speed INTEGER NOT NULL,"
    " dexterity INTEGER NOT NULL, total INTEGER NOT NULL,"
    " cash INTEGER NOT NULL, vault INTEGER NOT NULL, points INTEGER NOT NULL,"
    " energy_max INTEGER NOT NULL, nerve_max INTEGER NOT NULL,"
    " happy_max INTEGER NOT NULL, life_max INTEGER NOT NULL)",
};

// The insert and the select both use this list, so its order is the contract: rowFrom reads by
// position and append binds its values in the same order. A new column has to be added in all
// three places and in a new migration step.
constexpr const char *columnList = "time, strength, defense, speed, dexterity, total, cash, vault, "
                                   "points, energy_max, nerve_max, happy_max, life_max";

bool isDamage(int code) {
    // Extended result codes keep the primary code in the low byte. SQLITE_CORRUPT_VTAB, for one,
    // is 267, and 267 & 0xff gives 11, which is SQLITE_CORRUPT.
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// One prepared statement, finalised on every path out.
class Statement {
public:
    Statement(const SqliteLibrary &api, sqlite3 *db, const char *sql)
        : m_api(api) {
        // A length of -1 makes SQLite read up to the terminating null. On failure the statement
        // stays null, which finalize accepts, so callers need only check prepared() before use.
        m_code = m_api.prepare_v2(db, sql, -1, &m_stmt, nullptr);
    }
    ~Statement() { m_api.finalize(m_stmt); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    int prepared() const { return m_code; }
    sqlite3_stmt *get() const { return m_stmt; }
    // Parameters count from 1, while the column readers below count from 0.
    void bind(int index, qint64 value) { m_api.bind_int64(m_stmt, index, value); }
    int step() { return m_api.step(m_stmt); }
    qint64 column(int index) const { return m_api.column_int64(m_stmt, index); }
    // The text belongs to SQLite and is valid only until the next step or until the statement is
    // finalized, so copy it before then.
    const unsigned char *text(int index) const { return m_api.column_text(m_stmt, index); }
    bool isNull(int index) const { return m_api.column_type(m_stmt, index) == SQLITE_NULL; }

private:
    const SqliteLibrary &m_api;
    sqlite3_stmt *m_stmt = nullptr;
    int m_code = SQLITE_OK;
};

// Runs a statement without parameters or results; the SQLite result code.
int execute(const SqliteLibrary &api, sqlite3 *db, const char *sql) {
    return api.exec(db, sql, nullptr, nullptr, nullptr);
}

// An integer PRAGMA's value, or a negative SQLite code on failure.
qint64 pragmaValue(const SqliteLibrary &api, sqlite3 *db, const char *sql, int *code) {
    Statement statement(api, db, sql);
    *code = statement.prepared();
    // Callers must test `*code`, not the value: a failure gives -1, with the SQLite result in
    // `*code`. A statement without a row leaves SQLITE_DONE there and counts as a failure too.
    if (*code != SQLITE_OK)
        return -1;
    *code = statement.step();
    if (*code != SQLITE_ROW)
        return -1;
    *code = SQLITE_OK;
    return statement.column(0);
}

// Valid only right after a step that gave SQLITE_ROW. Times are stored as whole seconds since the
// epoch and come back as UTC.
HistoryRow rowFrom(const Statement &statement) {
    HistoryRow row;
    row.time = QDateTime::fromSecsSinceEpoch(statement.column(0), Qt::UTC);
    row.strength = statement.column(1);
    row.defense = statement.column(2);
    row.speed = statement.column(3);
    row.dexterity = statement.column(4);
    row.total = statement.column(5);
    row.cash = statement.column(6);
    row.vault = statement.column(7);
    row.points = statement.column(8);
    row.energyMaximum = statement.column(9);
    row.nerveMaximum = statement.column(10);
    row.happyMaximum = statement.column(11);
    row.lifeMaximum = statement.column(12);
    return row;
}

// A free name for the copy of a damaged file: NAME.damaged, then NAME.damaged-2, ...
QString damagedName(const QString &path) {
    const QString base = path + QStringLiteral(".damaged");
    QString name = base;
    // With NAME.damaged and NAME.damaged-2 both present, the loop stops at n = 4 with
    // NAME.damaged-3, so earlier copies are kept.
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = base + QLatin1Char('-') + QString::number(n);
    return name;
}

// Creates an absent file as 0600 before SQLite opens it: its journal files take the same mode.
bool createPrivateFile(const QString &path) {
    const QByteArray local = QFile::encodeName(path);
    // O_NOFOLLOW refuses a symbolic link in the file's place. Without O_EXCL, a file that appeared
    // since the caller's check is simply opened and left as it is. The new file is empty, which
    // SQLite accepts as an empty database.
    const int fd = ::open(local.constData(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

} // namespace

// Owns the database handle for one attempt in run(). SQLite usually hands out a handle even when
// opening fails, so the destructor closes it on that path too; closing a null handle does nothing.
class SqliteHistoryStore::Connection {
public:
    explicit Connection(const SqliteLibrary &library)
        : api(library) {}
    ~Connection() {
        // Closing the last connection checkpoints the journal back into the file.
        api.close_v2(db);
    }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    const SqliteLibrary &api;
    sqlite3 *db = nullptr;
};

SqliteHistoryStore::SqliteHistoryStore(QString filePath, Access access, ReturnFreedMemory afterUse)
    : m_filePath(std::move(filePath))
    , m_access(access)
    , m_afterUse(std::move(afterUse)) {}

QString SqliteHistoryStore::defaultFilePath() {
    return stateFolder() + QStringLiteral("/history.sqlite");
}

int SqliteHistoryStore::schemaVersion() {
    // The version is the number of steps, so appending a migration raises it by itself.
    return int(migrations.size());
}

SqliteHistoryStore::Outcome SqliteHistoryStore::fail(sqlite3 *db, int code, const char *what) {
    // The message describes the latest call on the handle, so this must run before a ROLLBACK or
    // any other statement. Without a handle, the text comes from the code alone.
    m_lastError = QStringLiteral("%1: %2").arg(
        QLatin1String(what), QString::fromUtf8(db ? m_api->errmsg(db) : m_api->errstr(code)));
    return isDamage(code) ? Outcome::damaged : Outcome::failed;
}

SqliteHistoryStore::Outcome SqliteHistoryStore::open(Connection &connection, bool write) {
    // Only a write may create the folder and the file. A read leaves an absent store absent.
    const bool mayCreate = write && m_access == Access::readWrite;
    if (mayCreate) {
        if (!privatefiles::ensureFolder(QFileInfo(m_filePath).absolutePath())) {
            m_lastError = QStringLiteral("cannot create the folder");
            return Outcome::failed;
        }
        if (!QFileInfo::exists(m_filePath) && !createPrivateFile(m_filePath)) {
            m_lastError = QStringLiteral("cannot create the file");
            return Outcome::failed;
        }
    }
    // A reader of the app's own store may still move a damaged file aside, so it opens for
    // writing too; only the command line's store is strictly read-only.
    const int flags = m_access == Access::readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    const QByteArray path = QFile::encodeName(m_filePath);
    // SQLITE_OPEN_CREATE is left out, so SQLite itself never makes the file; createPrivateFile has
    // done so with the right mode.
    int code =
        m_api->open_v2(path.constData(), &connection.db, flags | SQLITE_OPEN_NOFOLLOW, nullptr);
    if (code != SQLITE_OK)
        return fail(connection.db, code, "open");
    // Error codes from here on may carry extra bits, which is why isDamage masks them.
    m_api->extended_result_codes(connection.db, 1);
    // The command line may read while the app writes: wait for the writer rather than fail.
    m_api->busy_timeout(connection.db, 5000);
    // A year of rows is a few hundred kilobytes; the default 2 MB cache would only stay behind
    // in the tray app's heap once the connection closes.
    execute(*m_api, connection.db, "PRAGMA cache_size=-64");
    // A read-only connection can neither switch the journal nor migrate, so it skips the schema
    // work and its query runs against whatever tables exist.
    if (m_access == Access::readOnly)
        return Outcome::done;
    const Outcome schema = prepareSchema(connection.db);
    // This comes after prepareSchema because switching to WAL can create the two side files. It
    // also runs when that step failed; the empty suffix stands for the database itself.
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        privatefiles::restrictFile(m_filePath + suffix);
    return schema;
}

SqliteHistoryStore::Outcome SqliteHistoryStore::prepareSchema(sqlite3 *db) {
    // WAL keeps each committed transaction whole across a kill; NORMAL syncs at checkpoints,
    // which only a power cut (not a crash) could undo.
    int code = execute(*m_api, db, "PRAGMA journal_mode=WAL");
    if (code != SQLITE_OK)
        return fail(db, code, "journal");
    execute(*m_api, db, "PRAGMA synchronous=NORMAL");
    // The check reads through the whole database, so it runs once per store object and again only
    // after a damaged file was moved aside.
    if (!m_checked) {
        Statement check(*m_api, db, "PRAGMA quick_check");
        code = check.prepared();
        if (code == SQLITE_OK)
            code = check.step();
        if (code != SQLITE_ROW)
            return fail(db, code, "check");
        const auto *answer = reinterpret_cast<const char *>(check.text(0));
        // A sound file gives the single row "ok"; otherwise the rows describe problems. The step
        // itself succeeded, so there is no error code for fail() to judge and the outcome is set
        // by hand.
        if (!answer || qstrcmp(answer, "ok") != 0) {
            m_lastError = QStringLiteral("check: %1").arg(QString::fromUtf8(answer));
            return Outcome::damaged;
        }
        m_checked = true;
    }
    const qint64 version = pragmaValue(*m_api, db, "PRAGMA user_version", &code);
    if (code != SQLITE_OK)
        return fail(db, code, "version");
    // Reported as failed rather than damaged, so run() leaves the newer file in place instead of
    // moving it aside.
    if (version > schemaVersion()) {
        m_lastError = QStringLiteral("written by a newer version (schema %1)").arg(version);
        return Outcome::failed;
    }
    if (version == schemaVersion())
        return Outcome::done;
    // All steps and the new version number share one transaction, so a kill midway leaves the old
    // schema with its old number.
    code = execute(*m_api, db, "BEGIN IMMEDIATE");
    if (code != SQLITE_OK)
        return fail(db, code, "migrate");
    // A new file has version 0 and runs from migrations[0]; a file at version 1 has already
    // returned above, as there is one step so far.
    for (qint64 step = version; step < schemaVersion(); ++step) {
        code = execute(*m_api, db, migrations[std::size_t(step)]);
        if (code != SQLITE_OK) {
            // The error text is taken first, since the ROLLBACK would replace it.
            const Outcome outcome = fail(db, code, "migrate");
            execute(*m_api, db, "ROLLBACK");
            return outcome;
        }
    }
    // PRAGMA takes no parameters; the number is our own constant.
    const QByteArray setVersion = "PRAGMA user_version=" + QByteArray::number(schemaVersion());
    code = execute(*m_api, db, setVersion.constData());
    if (code == SQLITE_OK)
        code = execute(*m_api, db, "COMMIT");
    // Reached by a failed version change as well as a failed COMMIT; either way the transaction is
    // undone and the file keeps its old version.
    if (code != SQLITE_OK) {
        const Outcome outcome = fail(db, code, "migrate");
        execute(*m_api, db, "ROLLBACK");
        return outcome;
    }
    return Outcome::done;
}

// Call it only once the connection is closed, as run() does: renaming a file SQLite still has open
// would part it from its journal.
void SqliteHistoryStore::keepDamagedAside() {
    const QString copy = damagedName(m_filePath);
    // QFile::rename does not overwrite, so an existing copy cannot be lost. If it fails, the
    // damaged file stays where it is and no notice is set.
    if (!QFile::rename(m_filePath, copy)) {
        qCWarning(lcHistory, "The history database is damaged and could not be moved aside");
        return;
    }
    // The journal belongs to the damaged copy; SQLite pairs "-wal" with the file's own name.
    QFile::rename(m_filePath + QStringLiteral("-wal"), copy + QStringLiteral("-wal"));
    // The "-shm" file is only an index into the journal, which SQLite rebuilds when needed, so the
    // copy can do without it.
    QFile::remove(m_filePath + QStringLiteral("-shm"));
    // The next file under this name is a different one and has to be checked in its turn.
    m_checked = false;
    m_damageNotice = QStringLiteral("The history database was damaged and was kept as %1; a new "
                                    "one was started.")
                         .arg(QFileInfo(copy).fileName());
    qCWarning(lcHistory, "The history database was damaged (%s); kept as %s",
              qUtf8Printable(m_lastError), qUtf8Printable(copy));
}

template <typename Work>
SqliteHistoryStore::Outcome SqliteHistoryStore::run(bool write, Work &&work) {
    // Calls `work` with an open database, at most twice. A write that meets damage runs again on
    // the new file, so `work` must be able to start over from nothing.
    m_lastError.clear();
    // Declared first, so it runs once the library below is closed.
    const auto returnMemory = qScopeGuard([this] {
        if (m_afterUse)
            m_afterUse();
    });
    const std::unique_ptr<SqliteLibrary> library = SqliteLibrary::open();
    if (!library) {
        m_lastError = QStringLiteral("the SQLite library (libsqlite3) cannot be opened");
        return Outcome::failed;
    }
    m_api = library.get();
    // Guards and locals are destroyed in reverse order: `m_api` is cleared first, then the library
    // closes, and last `m_afterUse` is called.
    const auto done = qScopeGuard([this] { m_api = nullptr; });
    for (int attempt = 0; attempt < 2; ++attempt) {
        Outcome outcome;
        {
            // The inner block closes the connection before keepDamagedAside renames the file.
            Connection connection(*library);
            outcome = open(connection, write);
            if (outcome == Outcome::done)
                outcome = work(connection.db);
        }
        // A read-only store reports the damage and touches nothing.
        if (outcome != Outcome::damaged || m_access == Access::readOnly)
            return outcome;
        keepDamagedAside();
        // A read after the move finds an empty store, which is what there is now.
        if (!write)
            return Outcome::damaged;
    }
    // Reached when a write found damage on both attempts; the second file has then been put aside
    // as well, if the rename worked.
    return Outcome::failed;
}

bool SqliteHistoryStore::append(const HistoryRow &row, const QDateTime &keepSince) {
    if (m_access == Access::readOnly)
        return false;
    const Outcome outcome = run(true, [&](sqlite3 *db) {
        // Taking the write lock at the start means any wait for another writer happens here,
        // before a row has changed.
        int code = execute(*m_api, db, "BEGIN IMMEDIATE");
        if (code != SQLITE_OK)
            return fail(db, code, "begin");
        // Records the error, then rolls back, so neither the new row nor the pruning survives a
        // failure in any later step.
        const auto abandon = [&](int failed, const char *what) {
            const Outcome result = fail(db, failed, what);
            execute(*m_api, db, "ROLLBACK");
            return result;
        };
        {
            // `time` is the primary key, so a second row for the same second replaces the first.
            // The 13 question marks match the 13 names in `columnList`.
            const QByteArray sql = QByteArray("INSERT OR REPLACE INTO samples (") + columnList +
                                   ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
            Statement insert(*m_api, db, sql.constData());
            if (insert.prepared() != SQLITE_OK)
                return abandon(insert.prepared(), "insert");
            const std::array<qint64, 13> values{row.time.toSecsSinceEpoch(),
                                                row.strength,
                                                row.defense,
                                                row.speed,
                                                row.dexterity,
                                                row.total,
                                                row.cash,
                                                row.vault,
                                                row.points,
                                                row.energyMaximum,
                                                row.nerveMaximum,
                                                row.happyMaximum,
                                                row.lifeMaximum};
            // Array index 0, the time, goes to parameter 1, and so on up to index 12 and parameter
            // 13.
            for (std::size_t i = 0; i < values.size(); ++i)
                insert.bind(int(i) + 1, values[i]);
            code = insert.step();
            if (code != SQLITE_DONE)
                return abandon(code, "insert");
        }
        {
            // Rows strictly older than `keepSince` go; one at exactly that second stays. The
            // insert came first, so a new row older than the limit is removed here as well.
            Statement prune(*m_api, db, "DELETE FROM samples WHERE time < ?");
            if (prune.prepared() != SQLITE_OK)
                return abandon(prune.prepared(), "prune");
            prune.bind(1, keepSince.toSecsSinceEpoch());
            code = prune.step();
            if (code != SQLITE_DONE)
                return abandon(code, "prune");
        }
        code = execute(*m_api, db, "COMMIT");
        if (code != SQLITE_OK)
            return abandon(code, "commit");
        return Outcome::done;
    });
    return outcome == Outcome::done;
}

std::optional<QList<HistoryRow>> SqliteHistoryStore::rowsSince(const QDateTime &since) {
    // No file yet means no history, which is an empty list; nullopt is kept for a store that could
    // not be read.
    if (!QFileInfo::exists(m_filePath))
        return QList<HistoryRow>();
    QList<HistoryRow> rows;
    const Outcome outcome = run(false, [&](sqlite3 *db) {
        const QByteArray sql =
            QByteArray("SELECT ") + columnList + " FROM samples WHERE time >= ? ORDER BY time";
        Statement select(*m_api, db, sql.constData());
        if (select.prepared() != SQLITE_OK)
            return fail(db, select.prepared(), "read");
        // The limit is inclusive and in whole seconds, so any fraction of a second in `since` is
        // dropped.
        select.bind(1, since.toSecsSinceEpoch());
        int code;
        while ((code = select.step()) == SQLITE_ROW)
            rows.append(rowFrom(select));
        // The loop ends on errors too. Rows read before one are thrown away, so a caller never
        // gets part of the history as if it were the whole.
        if (code != SQLITE_DONE) {
            rows.clear();
            return fail(db, code, "read");
        }
        return Outcome::done;
    });
    // The writable store treats damage as an empty history. A read-only store falls through to
    // nullopt, because its damaged file is still in use.
    if (outcome == Outcome::damaged && m_access == Access::readWrite)
        return QList<HistoryRow>();
    if (outcome != Outcome::done)
        return std::nullopt;
    return rows;
}

std::optional<QDateTime> SqliteHistoryStore::lastRowTime() {
    if (!QFileInfo::exists(m_filePath))
        return std::nullopt;
    std::optional<QDateTime> last;
    // The outcome is not used: an absent file, an empty table and a failed read all give nullopt.
    run(false, [&](sqlite3 *db) {
        Statement select(*m_api, db, "SELECT max(time) FROM samples");
        if (select.prepared() != SQLITE_OK)
            return fail(db, select.prepared(), "read");
        const int code = select.step();
        if (code != SQLITE_ROW)
            return fail(db, code, "read");
        // max() over an empty table still yields one row, holding NULL. Read as an integer that
        // would be 0, and the answer would be the start of 1970.
        if (!select.isNull(0))
            last = QDateTime::fromSecsSinceEpoch(select.column(0), Qt::UTC);
        return Outcome::done;
    });
    return last;
}

bool SqliteHistoryStore::clear() {
    if (m_access == Access::readOnly)
        return false;
    // Nothing stored is already clear, and returning here keeps the write path from creating an
    // empty database.
    if (!QFileInfo::exists(m_filePath))
        return true;
    const Outcome outcome = run(true, [&](sqlite3 *db) {
        // No BEGIN here: the DELETE commits by itself, because VACUUM cannot run inside a
        // transaction.
        const int code = execute(*m_api, db, "DELETE FROM samples");
        if (code != SQLITE_OK)
            return fail(db, code, "clear");
        // Cleared means gone from the disk too, not just unlinked pages.
        execute(*m_api, db, "VACUUM");
        return Outcome::done;
    });
    return outcome == Outcome::done;
}

} // namespace quillmere
