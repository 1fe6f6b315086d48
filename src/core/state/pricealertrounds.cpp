#include "core/state/pricealertrounds.h"

#include "core/api/tornsite.h"
#include "core/services/notifier.h"
#include "core/settings/settingsstore.h"
#include "core/state/pricealert.h"
#include "core/state/watchlist.h"
#include "core/util/logging.h"

#include <QPointer>

namespace quillmere {

PriceAlertRounds::PriceAlertRounds(Watchlist &watchlist, Notifier &notifier,
                                   SettingsStore &settings, TornSite site, Delay delay,
                                   QObject *parent)
    : QObject(parent)
    , m_watchlist(watchlist)
    , m_notifier(notifier)
    , m_settings(settings)
    , m_site(std::move(site))
    , m_delay(std::move(delay)) {
    if (!m_delay)
        m_delay = timerDelay(*this);
    connect(&m_watchlist, &Watchlist::itemsChanged, this, &PriceAlertRounds::reconsider);
    connect(&m_settings, &SettingsStore::priceAlertsChanged, this, &PriceAlertRounds::reconsider);
    connect(&m_watchlist, &Watchlist::priceAlertDue, this, &PriceAlertRounds::postAlert);
    reconsider();
}

void PriceAlertRounds::reconsider() {
    const bool active = m_settings.priceAlerts() && m_watchlist.hasTargets();
    if (active == m_active)
        return;
    m_active = active;
    ++m_generation;
    // A round under way ends at its next step; the next one starts a full interval from now.
    m_roundRunning = false;
    if (m_active)
        scheduleRound(m_generation);
}

void PriceAlertRounds::scheduleRound(quint64 generation) {
    QPointer<PriceAlertRounds> self(this);
    m_delay(roundInterval, [self, generation] {
        if (self && generation == self->m_generation)
            self->startRound(generation);
    });
}

void PriceAlertRounds::startRound(quint64 generation) {
    // The cadence holds whatever this round does.
    scheduleRound(generation);
    if (m_roundRunning) {
        qCDebug(lcAppState, "Price round skipped: the previous one still runs");
        return;
    }
    QList<qint64> ids;
    for (const auto &item : m_watchlist.items()) {
        if (item.targetPrice)
            ids.append(item.id);
    }
    m_roundRunning = true;
    fetchNext(generation, ids);
}

void PriceAlertRounds::fetchNext(quint64 generation, QList<qint64> remaining) {
    if (generation != m_generation)
        return;
    // Items whose target went away since the round began are passed over.
    while (!remaining.isEmpty()) {
        const qint64 id = remaining.constFirst();
        const auto &items = m_watchlist.items();
        const bool wanted = std::any_of(items.begin(), items.end(), [id](const WatchlistItem &i) {
            return i.id == id && i.targetPrice.has_value();
        });
        if (wanted)
            break;
        remaining.removeFirst();
    }
    if (remaining.isEmpty()) {
        m_roundRunning = false;
        return;
    }
    const qint64 itemId = remaining.takeFirst();
    QPointer<PriceAlertRounds> self(this);
    m_watchlist.fetchPrice(itemId, [self, generation, remaining] {
        if (!self || generation != self->m_generation)
            return;
        if (remaining.isEmpty()) {
            self->m_roundRunning = false;
            return;
        }
        self->m_delay(requestSpacing, [self, generation, remaining] {
            if (self)
                self->fetchNext(generation, remaining);
        });
    });
}

void PriceAlertRounds::postAlert(const WatchlistItem &item) {
    const auto page = m_site.marketItem(item.id);
    qCInfo(lcAppState, "Price alert for item %lld", static_cast<long long>(item.id));
    m_notifier.sendOpening(priceAlertTitle(item), priceAlertBody(item),
                           NotificationType::priceAlert, page.value_or(QUrl()));
}

} // namespace quillmere
