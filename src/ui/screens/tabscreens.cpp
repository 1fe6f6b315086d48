#include "ui/screens/tabscreens.h"

#include "ui/screens/attacksscreen.h"
#include "ui/screens/factionscreen.h"
#include "ui/screens/moneyscreen.h"
#include "ui/screens/screencontext.h"
#include "ui/screens/statusscreen.h"
#include "ui/screens/travelscreen.h"
#include "ui/screens/watchlistscreen.h"

#include <QWidget>

namespace quillmere {

QWidget *createTabScreen(AppTab tab, const ScreenContext &context, QWidget *parent) {
    QWidget *screen = nullptr;
    switch (tab) {
    case AppTab::status:
        screen = new StatusScreen(context, parent);
        break;
    case AppTab::travel:
        screen = new TravelScreen(context, parent);
        break;
    case AppTab::money:
        screen = new MoneyScreen(context, parent);
        break;
    case AppTab::attacks:
        screen = new AttacksScreen(context, parent);
        break;
    case AppTab::faction:
        screen = new FactionScreen(context, parent);
        break;
    case AppTab::watchlist:
        screen = new WatchlistScreen(context, parent);
        break;
    }
    screen->setObjectName(toString(tab).toLower() + QStringLiteral("ScreenWidget"));
    return screen;
}

} // namespace quillmere
