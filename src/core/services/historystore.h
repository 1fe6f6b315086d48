#pragma once

#include "core/history/historyrow.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace quillmere {

// Where the hourly history rows live. Each call stands alone: an implementation may open its
// file for the call and close it after, so nothing stays in memory between polls.
class HistoryStore {
public:
    virtual ~HistoryStore() = default;
    // Adds `row` and drops the rows older than `keepSince`, all or nothing. False when nothing
    // could be written.
    virtual bool append(const HistoryRow &row, const QDateTime &keepSince) = 0;
    // The rows at or after `since`, oldest first. Nothing when the store cannot be read; an
    // empty list when it holds no such rows (or does not exist yet).
    virtual std::optional<QList<HistoryRow>> rowsSince(const QDateTime &since) = 0;
    // The time of the newest row; nothing when there is none or it cannot be read.
    virtual std::optional<QDateTime> lastRowTime() = 0;
    // Removes every row. False when that failed.
    virtual bool clear() = 0;
    // Set once a damaged store was kept aside and a new one started: where the old one went.
    virtual QString damageNotice() const = 0;
    virtual void clearDamageNotice() = 0;
};

} // namespace quillmere
