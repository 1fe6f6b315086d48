#pragma once

#include <QString>

#include <optional>

namespace quillmere {

// `--history`: prints the rows of the history database, read-only, so it works with or without
// a running instance and never changes the file.
namespace HistoryCommand {

enum class Format { table, csv, json };

// Every row unless `days` is given.
struct Options {
    Format format = Format::table;
    int days = 0; // 0: all
};

// Parses the value of `--days`: a whole number from 1 up. Nothing for anything else.
std::optional<int> parseDays(const QString &text);

// Reads `filePath` (the default database when empty) and prints to stdout; errors go to stderr.
// Returns the exit code: 0 printed (also when there is no history yet), 1 unreadable.
int run(const Options &options, const QString &filePath = QString());

} // namespace HistoryCommand
} // namespace quillmere
