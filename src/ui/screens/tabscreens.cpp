#include "ui/screens/tabscreens.h"

#include "ui/screens/screencontext.h"
#include "ui/screens/statusscreen.h"
#include "ui/screens/travelscreen.h"

#include "ui/widgets/themedlabel.h"

#include <QVBoxLayout>
#include <QWidget>

namespace quillmere {

namespace {

// Stands in for a tab whose screen is not built yet.
QWidget *placeholderScreen(AppTab tab, QWidget *parent) {
    auto *screen = new QWidget(parent);
    auto *layout = new QVBoxLayout(screen);
    layout->setContentsMargins(16, 40, 16, 40);
    auto *title = new ThemedLabel(toString(tab), FontRole::caption, NamedColor::secondary, screen);
    title->setAlignment(Qt::AlignCenter);
    title->setObjectName(QStringLiteral("placeholderLabel"));
    layout->addWidget(title);
    return screen;
}

} // namespace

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
    case AppTab::attacks:
    case AppTab::faction:
    case AppTab::watchlist:
        screen = placeholderScreen(tab, parent);
        break;
    }
    screen->setObjectName(toString(tab).toLower() + QStringLiteral("ScreenWidget"));
    return screen;
}

} // namespace quillmere
