#include "ui/screens/screencontext.h"
#include "support/appstateharness.h"

namespace quillmere {

ScreenContext AppStateHarness::screenContext() {
    return {*state,           opener,    *settings,        clock,           site,  tick,
            parts->shortcuts, loginItem, parts->watchlist, parts->feedback, config};
}

} // namespace quillmere
