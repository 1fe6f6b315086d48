#pragma once

#include <sqlite3.h>

#include <memory>

class QLibrary;

namespace quillmere {

// SQLite's C library, opened for one use of the history and closed after. The tray app writes a
// row an hour; linked in for good, the library's code and its allocations would stay in the
// app's memory all day.
class SqliteLibrary {
public:
    // Nothing when libsqlite3 cannot be opened or lacks a function.
    static std::unique_ptr<SqliteLibrary> open();
    ~SqliteLibrary();
    SqliteLibrary(const SqliteLibrary &) = delete;
    SqliteLibrary &operator=(const SqliteLibrary &) = delete;

    decltype(&sqlite3_open_v2) open_v2 = nullptr;
    decltype(&sqlite3_close_v2) close_v2 = nullptr;
    decltype(&sqlite3_errmsg) errmsg = nullptr;
    decltype(&sqlite3_errstr) errstr = nullptr;
    decltype(&sqlite3_extended_result_codes) extended_result_codes = nullptr;
    decltype(&sqlite3_busy_timeout) busy_timeout = nullptr;
    decltype(&sqlite3_exec) exec = nullptr;
    decltype(&sqlite3_prepare_v2) prepare_v2 = nullptr;
    decltype(&sqlite3_finalize) finalize = nullptr;
    decltype(&sqlite3_bind_int64) bind_int64 = nullptr;
    decltype(&sqlite3_step) step = nullptr;
    decltype(&sqlite3_column_int64) column_int64 = nullptr;
    decltype(&sqlite3_column_text) column_text = nullptr;
    decltype(&sqlite3_column_type) column_type = nullptr;

private:
    SqliteLibrary() = default;
    std::unique_ptr<QLibrary> m_library;
};

} // namespace quillmere
