#include "ui/screens/screencontext.h"
#include "support/appstateharness.h"

namespace quillmere {

ScreenContext AppStateHarness::screenContext() {
    ScreenContext context{
        *state,           opener,    *settings,        clock,           site,  tick,
        parts->shortcuts, loginItem, parts->watchlist, parts->feedback, config};
    context.catalog = &parts->catalog;
    return context;
}

} // namespace quillmere
