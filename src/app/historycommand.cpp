#include "app/historycommand.h"

#include "core/history/historyreport.h"
#include "platform/history/sqlitehistorystore.h"

#include <QDateTime>

#include <cstdio>

namespace quillmere::HistoryCommand {

std::optional<int> parseDays(const QString &text) {
    bool ok = false;
    const int days = text.toInt(&ok);
    if (!ok || days < 1)
        return std::nullopt;
    return days;
}

int run(const Options &options, const QString &filePath) {
    SqliteHistoryStore store(filePath.isEmpty() ? SqliteHistoryStore::defaultFilePath() : filePath,
                             SqliteHistoryStore::Access::readOnly);
    const QDateTime since = options.days > 0
                                ? QDateTime::currentDateTimeUtc().addDays(-options.days)
                                : QDateTime::fromSecsSinceEpoch(0, Qt::UTC).addYears(-100);
    const auto rows = store.rowsSince(since);
    if (!rows) {
        std::fprintf(stderr, "quillmere: cannot read the history (%s): %s\n",
                     qUtf8Printable(store.filePath()), qUtf8Printable(store.lastError()));
        return 1;
    }
    QByteArray out;
    switch (options.format) {
    case Format::csv:
        out = history::toCsv(*rows);
        break;
    case Format::json:
        out = history::toJson(*rows);
        break;
    case Format::table:
        out = history::toTable(*rows);
        break;
    }
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    return 0;
}

} // namespace quillmere::HistoryCommand
