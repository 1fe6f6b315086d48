#include "core/history/memoryhistorystore.h"

namespace quillmere {

bool MemoryHistoryStore::append(const HistoryRow &row, const QDateTime &keepSince) {
    m_rows.insert(row.time.toSecsSinceEpoch(), row);
    const qint64 oldest = keepSince.toSecsSinceEpoch();
    while (!m_rows.isEmpty() && m_rows.firstKey() < oldest)
        m_rows.erase(m_rows.begin());
    return true;
}

std::optional<QList<HistoryRow>> MemoryHistoryStore::rowsSince(const QDateTime &since) {
    QList<HistoryRow> rows;
    for (auto it = m_rows.lowerBound(since.toSecsSinceEpoch()); it != m_rows.end(); ++it)
        rows.append(*it);
    return rows;
}

std::optional<QDateTime> MemoryHistoryStore::lastRowTime() {
    if (m_rows.isEmpty())
        return std::nullopt;
    return m_rows.last().time;
}

bool MemoryHistoryStore::clear() {
    m_rows.clear();
    return true;
}

} // namespace quillmere
