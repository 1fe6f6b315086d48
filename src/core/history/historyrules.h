#pragma once

#include "core/history/historyrow.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace quillmere::history {

// Rows older than this are dropped whenever one is written.
inline constexpr int keepDays = 400;
// The plots look this far back.
inline constexpr int plotDays = 30;

// A new row is due when none was written yet in the same UTC hour as `now`.
bool rowDue(const std::optional<QDateTime> &lastRow, const QDateTime &now);

// The oldest time still kept at `now`.
QDateTime keepSince(const QDateTime &now);

// Which figure a plot follows.
enum class Measure { totalStats, cashAndVault };
qint64 valueOf(const HistoryRow &row, Measure measure);

struct PlotPoint {
    QDate day; // UTC
    qint64 value = 0;
    bool operator==(const PlotPoint &) const = default;
};

// One point a day, the day's last row, oldest first, from rows in any order.
QList<PlotPoint> dailyPoints(const QList<HistoryRow> &rows, Measure measure);

struct Trend {
    PlotPoint first;
    PlotPoint last;
    qint64 change = 0;
    // Relative to the first value; nothing when that is 0.
    std::optional<double> percent;
    qint64 days = 0;
    bool operator==(const Trend &) const = default;
};

// The change from the first to the last point. Nothing with fewer than two days.
std::optional<Trend> trendOf(const QList<PlotPoint> &points);

// Three significant digits with K, M, B or T: "999", "12.3K", "1.25M", "1.2M".
QString formatCompact(qint64 value);

// "+12.3K (+4.1%) in 30 days".
QString trendSummary(const Trend &trend);

// For screen readers: "Total battle stats rose 4.1% over 30 days, from 1.2M to 1.25M".
// `subject` starts the sentence ("Total battle stats", "Cash and vault").
QString trendDescription(const QString &subject, const Trend &trend);

} // namespace quillmere::history
