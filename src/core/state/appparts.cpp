/*
 * Wires each part to the services it uses and to the parts it builds on. Members are initialised
 * in their declaration order, so requests must stay declared before refresh, watchlist and
 * catalog, and watchlist before priceAlerts, because those take them as constructor arguments.
 */
#include "core/state/appparts.h"

namespace quillmere {

AppParts::AppParts(const AppServices &services)
    : requests(services.session, services.clock)
    , refresh(requests, services.apiKeys, services.clock, services.config.apiBase)
    , alerts(services.settings)
    , shortcuts(services.settings, services.urlOpener, TornSite(services.config.gameSiteBase))
    , updates(services.session, services.config)
    , watchlist(requests, services.clock, services.settings, services.apiKeys, services.config)
    , catalog(requests, services.clock, services.apiKeys, services.config,
              services.cacheFolder + QStringLiteral("/item-catalog.json"))
    , priceAlerts(watchlist, services.notifier, services.settings,
                  TornSite(services.config.gameSiteBase))
    , feedback(services.clock, services.settings, services.urlOpener,
               TornSite(services.config.gameSiteBase))
    , travelCountdown(services.clock, services.tick) {}

AppParts::~AppParts() = default;

} // namespace quillmere
