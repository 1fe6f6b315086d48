#pragma once

#include "core/api/tornsite.h"
#include "core/util/delay.h"

#include <QList>
#include <QObject>
#include <QUrl>

#include <chrono>
#include <functional>

namespace quillmere {

class Notifier;
class SettingsStore;
class Watchlist;
struct WatchlistItem;

// Keeps watched items with a target price fresh while nobody looks, and posts their alerts.
// While alerts are on and any target is set, a round runs every five minutes over the items
// with a target: one request at a time, two seconds between them, and a round that is due while
// the previous one still runs is skipped. That stays far below the game's request limit.
class PriceAlertRounds final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PriceAlertRounds)
public:
    using Delay = quillmere::Delay;

    static constexpr std::chrono::milliseconds roundInterval{std::chrono::minutes(5)};
    static constexpr std::chrono::milliseconds requestSpacing{std::chrono::seconds(2)};

    // Without a delay, Qt's single-shot timers are used.
    PriceAlertRounds(Watchlist &watchlist, Notifier &notifier, SettingsStore &settings,
                     TornSite site, Delay delay = {}, QObject *parent = nullptr);

    // Rounds are being scheduled (alerts on and a target set).
    bool isActive() const { return m_active; }
    bool isRoundRunning() const { return m_roundRunning; }

private:
    void reconsider();
    void scheduleRound(quint64 generation);
    void startRound(quint64 generation);
    void fetchNext(quint64 generation, QList<qint64> remaining);
    void postAlert(const WatchlistItem &item);

    Watchlist &m_watchlist;
    Notifier &m_notifier;
    SettingsStore &m_settings;
    TornSite m_site;
    Delay m_delay;
    bool m_active = false;
    bool m_roundRunning = false;
    // Bumped whenever rounds stop or start again: callbacks of an older schedule do nothing.
    quint64 m_generation = 0;
};

} // namespace quillmere
