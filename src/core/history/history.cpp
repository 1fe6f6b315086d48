#include "core/history/history.h"

#include "core/services/historystore.h"
#include "core/settings/settingsstore.h"
#include "core/state/appstate.h"
#include "core/util/clock.h"

#include <QLoggingCategory>

namespace quillmere {

namespace {

Q_LOGGING_CATEGORY(lcHistory, "com.quillmere.History")

} // namespace

History::History(HistoryStore &store, SettingsStore &settings, const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_settings(settings)
    , m_clock(clock) {}

void History::follow(const AppState &state) {
    connect(&state, &AppState::stateChanged, this, [this, &state] {
        if (state.data())
            record(*state.data(), state.moneyData(), state.battleStats());
    });
}

void History::record(const TornResponse &reply, const std::optional<MoneyData> &money,
                     const std::optional<BattleStats> &stats) {
    if (!m_settings.keepHistory())
        return;
    const QDateTime now = m_clock.now();
    const std::optional<HistoryRow> row = historyRowFrom(reply, money, stats, now);
    if (!row)
        return;
    const QString before = m_store.damageNotice();
    if (!m_lastRow)
        m_lastRow = m_store.lastRowTime();
    if (!history::rowDue(*m_lastRow, now)) {
        noteDamage(before);
        return;
    }
    if (m_store.append(*row, history::keepSince(now))) {
        m_lastRow = row->time;
        Q_EMIT rowsChanged();
    } else {
        // Asked again next time: the failure may have been a passing one.
        m_lastRow.reset();
        qCWarning(lcHistory, "Could not write the history row");
    }
    noteDamage(before);
}

std::optional<QList<history::PlotPoint>> History::dailyPoints(history::Measure measure, int days) {
    const QString before = m_store.damageNotice();
    // From the start of that day, so a month of history spans the whole month.
    const QDateTime since(m_clock.now().toUTC().date().addDays(-days), QTime(0, 0), Qt::UTC);
    const auto rows = m_store.rowsSince(since);
    noteDamage(before);
    if (!rows)
        return std::nullopt;
    return history::dailyPoints(*rows, measure);
}

bool History::clear() {
    const bool cleared = m_store.clear();
    if (cleared) {
        m_lastRow = std::optional<QDateTime>();
        Q_EMIT rowsChanged();
    }
    return cleared;
}

QString History::damageNotice() const {
    return m_store.damageNotice();
}

void History::clearDamageNotice() {
    if (m_store.damageNotice().isEmpty())
        return;
    m_store.clearDamageNotice();
    Q_EMIT damageNoticeChanged();
}

void History::noteDamage(const QString &before) {
    if (m_store.damageNotice() != before)
        Q_EMIT damageNoticeChanged();
}

} // namespace quillmere
