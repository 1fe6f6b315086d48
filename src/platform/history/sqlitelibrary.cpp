#include "platform/history/sqlitelibrary.h"

#include <QLibrary>

namespace quillmere {

std::unique_ptr<SqliteLibrary> SqliteLibrary::open() {
    std::unique_ptr<SqliteLibrary> api(new SqliteLibrary);
    api->m_library = std::make_unique<QLibrary>(QStringLiteral("sqlite3"), 0);
    if (!api->m_library->load())
        return nullptr;
    bool complete = true;
    const auto resolve = [&](auto &function, const char *name) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(
            api->m_library->resolve(name));
        complete = complete && function;
    };
    resolve(api->open_v2, "sqlite3_open_v2");
    resolve(api->close_v2, "sqlite3_close_v2");
    resolve(api->errmsg, "sqlite3_errmsg");
    resolve(api->errstr, "sqlite3_errstr");
    resolve(api->extended_result_codes, "sqlite3_extended_result_codes");
    resolve(api->busy_timeout, "sqlite3_busy_timeout");
    resolve(api->exec, "sqlite3_exec");
    resolve(api->prepare_v2, "sqlite3_prepare_v2");
    resolve(api->finalize, "sqlite3_finalize");
    resolve(api->bind_int64, "sqlite3_bind_int64");
    resolve(api->step, "sqlite3_step");
    resolve(api->column_int64, "sqlite3_column_int64");
    resolve(api->column_text, "sqlite3_column_text");
    resolve(api->column_type, "sqlite3_column_type");
    if (!complete)
        return nullptr;
    return api;
}

SqliteLibrary::~SqliteLibrary() {
    if (m_library)
        m_library->unload();
}

} // namespace quillmere
