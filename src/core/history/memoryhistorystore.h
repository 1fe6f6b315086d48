#pragma once

#include "core/services/historystore.h"

#include <QMap>

namespace quillmere {

// History kept in memory only: the demo's, which must write nothing to the user's folders.
class MemoryHistoryStore final : public HistoryStore {
public:
    bool append(const HistoryRow &row, const QDateTime &keepSince) override;
    std::optional<QList<HistoryRow>> rowsSince(const QDateTime &since) override;
    std::optional<QDateTime> lastRowTime() override;
    bool clear() override;
    QString damageNotice() const override { return {}; }
    void clearDamageNotice() override {}

private:
    QMap<qint64, HistoryRow> m_rows; // by time, in seconds
};

} // namespace quillmere
