#pragma once

#include "core/state/appservices.h"
#include "core/state/feedbackprompt.h"
#include "core/state/itemcatalog.h"
#include "core/state/keyedrequests.h"
#include "core/state/notificationsettings.h"
#include "core/state/pricealertrounds.h"
#include "core/state/refreshcycle.h"
#include "core/state/shortcutsmanager.h"
#include "core/state/travelcountdown.h"
#include "core/state/updatemanager.h"
#include "core/state/watchlist.h"

namespace quillmere {

// The collaborators the state object orchestrates, each made once by the composition root. The
// root hands them to the state object and gives the screens the ones they act on, so nothing
// reaches a service through the state object.
struct AppParts {
    Q_DISABLE_COPY_MOVE(AppParts)
    explicit AppParts(const AppServices &services);
    ~AppParts();

    // Every request that carries the key goes through it.
    KeyedRequests requests;
    RefreshCycle refresh;
    NotificationSettings alerts;
    ShortcutsManager shortcuts;
    UpdateManager updates;
    Watchlist watchlist;
    ItemCatalog catalog;
    PriceAlertRounds priceAlerts;
    FeedbackPrompt feedback;
    TravelCountdown travelCountdown;
};

} // namespace quillmere
