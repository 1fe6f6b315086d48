#include "app/guiapp.h"

#include "app/demo/demoservices.h"
#include "app/desktopservices.h"
#include "app/singleinstance.h"
#include "app/traycontroller.h"
#include "core/model/appearancemode.h"
#include "platform/status/statusservice.h"
#include "platform/tray/statusnotifieritem.h"
#include "ui/style/appearance.h"
#include "ui/window/panelwindow.h"

#include <QApplication>
#include <QCursor>
#include <QDBusConnection>
#include <QSystemTrayIcon>
#include <QtGlobal>

#include <cstdio>
#include <memory>

namespace quillmere {

namespace {

// Qt aborts when no platform plugin can start; say what is missing instead.
bool hasGraphicalSession() {
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

} // namespace

int runGuiApp(int argc, char **argv, bool demo) {
    if (!hasGraphicalSession()) {
        std::fputs("quillmere: no graphical session found (neither DISPLAY nor WAYLAND_DISPLAY is "
                   "set).\nStart it from your desktop, or run `quillmere --check` to test your "
                   "key from a terminal.\n",
                   stderr);
        return 1;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Quillmere"));
    QApplication::setDesktopFileName(QStringLiteral("quillmere"));
    QApplication::setQuitOnLastWindowClosed(false);

    // The demo runs beside a real instance and never claims its name.
    SingleInstance instance(SingleInstance::defaultSocketPath());
    switch (demo ? SingleInstance::Claim::claimed : instance.claim()) {
    case SingleInstance::Claim::claimed:
        break;
    case SingleInstance::Claim::otherInstanceRunning:
        std::fputs("quillmere: already running; showing its window.\n", stdout);
        return 0;
    case SingleInstance::Claim::failed:
        std::fputs("quillmere: could not claim the single-instance socket.\n", stderr);
        break;
    }

    const std::unique_ptr<GuiServices> owned =
        demo ? std::unique_ptr<GuiServices>(std::make_unique<DemoServices>())
             : std::make_unique<DesktopServices>(AppConfig::fromEnvironment());
    GuiServices &services = *owned;
    AppState &state = services.appState();
    SettingsStore &settings = services.settings();

    const auto applyMode = [&app](const QString &mode) {
        applyAppearance(app, appearanceModeFromString(mode));
    };
    applyMode(settings.appearanceMode());
    QObject::connect(&settings, &SettingsStore::appearanceModeChanged, &app, applyMode);

    const QDBusConnection bus = QDBusConnection::sessionBus();
    Notifier &notifier = services.notifier();
    const ScreenContext screens{state,
                                services.urlOpener(),
                                settings,
                                services.clock(),
                                services.site(),
                                services.tick(),
                                state.shortcutsManager(),
                                services.loginItem()};
    PanelWindow panel(screens, services.apiKeys(), [&notifier](std::function<void()> done) {
        notifier.requestPermission(std::move(done));
    });
    QObject::connect(&panel, &PanelWindow::quitRequested, &app, &QApplication::quit);
    if (demo)
        panel.setHeaderBadge(QStringLiteral("Demo"));

    // Panels and scripts read our state over the bus; the demo keeps off the real name.
    std::unique_ptr<StatusService> statusService;
    if (!demo && bus.isConnected()) {
        statusService = std::make_unique<StatusService>(bus, state, services.clock(), [&panel] {
            panel.showNear(QCursor::pos());
            panel.raise();
            panel.activateWindow();
        });
    }

    // Our item is made whenever there is a session bus: it registers now, or as soon as a
    // panel's watcher appears (at login the panel often comes up after us). Qt decides once per
    // process whether its own tray may use D-Bus, so the classic icon is only made after we know
    // no watcher is there.
    const bool watcherNow = bus.isConnected() && StatusNotifierItem::watcherPresent(bus);
    std::unique_ptr<StatusNotifierItem> item;
    if (bus.isConnected())
        item = std::make_unique<StatusNotifierItem>(bus);
    std::unique_ptr<QSystemTrayIcon> fallback;
    if (!watcherNow && QSystemTrayIcon::isSystemTrayAvailable())
        fallback = std::make_unique<QSystemTrayIcon>();
    TrayController tray(state, item.get(), fallback.get());
    QObject::connect(&tray, &TrayController::activated, &panel, [&panel](QPoint position) {
        panel.toggleNear(position.isNull() ? QCursor::pos() : position);
    });
    // Shown only once the controller has given it an icon.
    if (fallback)
        fallback->show();

    if (demo) {
        // The demo is there to be seen: its window opens at once.
        panel.setPopup(false);
        QApplication::setQuitOnLastWindowClosed(true);
        panel.show();
    } else if (!watcherNow && !fallback) {
        // No tray yet (GNOME without its extension): an ordinary window, so the app is never
        // invisible, and closing it quits.
        panel.setPopup(false);
        QApplication::setQuitOnLastWindowClosed(true);
        panel.show();
    }
    if (item) {
        QObject::connect(item.get(), &StatusNotifierItem::registrationChanged, &panel,
                         [&panel, &fallback](bool registered) {
                             if (!registered)
                                 return;
                             // A panel has taken us in: one icon, and the window goes back into
                             // the tray.
                             if (fallback)
                                 fallback->hide();
                             QApplication::setQuitOnLastWindowClosed(false);
                             const bool popup =
                                 PanelWindow::placesItself(QGuiApplication::platformName());
                             if (panel.isPopup() != popup)
                                 panel.setPopup(popup);
                         });
    }
    QObject::connect(&instance, &SingleInstance::showRequested, &panel, [&panel] {
        panel.showNear(QCursor::pos());
        panel.raise();
        panel.activateWindow();
    });

    return app.exec();
}

} // namespace quillmere
