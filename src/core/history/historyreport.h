#pragma once

#include "core/history/historyrow.h"

#include <QByteArray>
#include <QList>

namespace quillmere::history {

// The forms `--history` prints, oldest row first. Times are ISO 8601 in UTC.

// A header line, then one line per row; only numbers and times, so nothing needs quoting.
QByteArray toCsv(const QList<HistoryRow> &rows);
// An array of objects with the CSV's column names as members.
QByteArray toJson(const QList<HistoryRow> &rows);
// Aligned columns for reading in a terminal; a line saying so when there are no rows.
QByteArray toTable(const QList<HistoryRow> &rows);

} // namespace quillmere::history
