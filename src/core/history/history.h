#pragma once

#include "core/history/historyrules.h"

#include <QObject>

#include <optional>

namespace quillmere {

class AppState;
class Clock;
class HistoryStore;
class SettingsStore;

// The player's history: one row an hour from the replies the app applies anyway, while "Keep
// History" is on, and the rows the plots read. The store is touched only to write a due row or
// to answer a read.
class History final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(History)
public:
    History(HistoryStore &store, SettingsStore &settings, const Clock &clock,
            QObject *parent = nullptr);

    // Records from every reply `state` applies from now on.
    void follow(const AppState &state);
    // Writes a row for this reply when one is due and history is kept.
    void record(const TornResponse &reply, const std::optional<MoneyData> &money,
                const std::optional<BattleStats> &stats);

    // One point a day over the last `days` days; nothing when the store cannot be read.
    std::optional<QList<history::PlotPoint>> dailyPoints(history::Measure measure,
                                                         int days = history::plotDays);
    // Removes every row. False when that failed.
    bool clear();

    // Where a damaged database went, until clearDamageNotice; empty otherwise.
    QString damageNotice() const;
    void clearDamageNotice();

Q_SIGNALS:
    // A row was written or the rows were cleared.
    void rowsChanged();
    void damageNoticeChanged();

private:
    void noteDamage(const QString &before);

    HistoryStore &m_store;
    SettingsStore &m_settings;
    const Clock &m_clock;
    // The newest row's time once known, so a poll that is not due never opens the store.
    std::optional<std::optional<QDateTime>> m_lastRow;
};

} // namespace quillmere
