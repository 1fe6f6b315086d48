#pragma once

#include "core/services/freedmemory.h"
#include "core/services/historystore.h"

#include <QString>

struct sqlite3;

namespace quillmere {
class SqliteLibrary;
}

namespace quillmere {

// The history in one SQLite file, opened for each call and closed after it, so the tray app
// holds no database between its hourly writes. WAL journal and one transaction a write: a
// process killed mid-write leaves every earlier row readable. A file SQLite calls damaged is
// moved aside as NAME.damaged and a new one started.
class SqliteHistoryStore final : public HistoryStore {
public:
    // Read-only stores never create, migrate or move anything: the command line reads beside a
    // running app.
    enum class Access { readWrite, readOnly };

    // `afterUse` runs once each call has closed the file and the library, whose allocations lie
    // scattered in the heap by then.
    explicit SqliteHistoryStore(QString filePath, Access access = Access::readWrite,
                                ReturnFreedMemory afterUse = {});

    // $XDG_STATE_HOME/quillmere/history.sqlite
    static QString defaultFilePath();
    // The schema version this build writes.
    static int schemaVersion();

    bool append(const HistoryRow &row, const QDateTime &keepSince) override;
    std::optional<QList<HistoryRow>> rowsSince(const QDateTime &since) override;
    std::optional<QDateTime> lastRowTime() override;
    bool clear() override;
    QString damageNotice() const override { return m_damageNotice; }
    void clearDamageNotice() override { m_damageNotice.clear(); }

    // Why the last call failed, for a log line or the command line; empty after a success.
    QString lastError() const { return m_lastError; }
    QString filePath() const { return m_filePath; }

private:
    class Connection;
    enum class Outcome { done, failed, damaged };

    // Runs `work` on an open connection; a damaged file is moved aside and, when writing, the
    // work tried once more on a new one. `missing` is what a read answers when no file exists.
    template <typename Work> Outcome run(bool write, Work &&work);
    Outcome open(Connection &connection, bool write);
    Outcome prepareSchema(sqlite3 *db);
    Outcome fail(sqlite3 *db, int code, const char *what);
    void keepDamagedAside();

    QString m_filePath;
    Access m_access;
    ReturnFreedMemory m_afterUse;
    // The library, while a call runs.
    const SqliteLibrary *m_api = nullptr;
    bool m_checked = false;
    QString m_damageNotice;
    QString m_lastError;
};

} // namespace quillmere
