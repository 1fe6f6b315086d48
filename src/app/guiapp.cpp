#include "app/guiapp.h"

#include "app/demo/demoservices.h"
#include "app/desktopservices.h"
#include "app/singleinstance.h"
#include "app/traycontroller.h"
#include "app/traymode.h"
#include "core/model/appearancemode.h"
#include "core/state/appparts.h"
#include "core/util/applicationid.h"
#include "platform/status/statusservice.h"
#include "platform/tray/statusnotifieritem.h"
#include "ui/style/appearance.h"
#include "ui/style/applicationicon.h"
#include "ui/window/panelwindow.h"

#include <QApplication>
#include <QCursor>
#include <QDBusConnection>
#include <QSystemTrayIcon>
#include <QThreadPool>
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

// The raster engine splits every large fill across the global thread pool, which grows to one
// thread per core and keeps each idle thread for half a minute. A 320-pixel panel gains nothing
// from that; one helper thread that leaves soon after the last paint is plenty.
void limitPaintThreads() {
    QThreadPool *pool = QThreadPool::globalInstance();
    pool->setMaxThreadCount(1);
    pool->setExpiryTimeout(2000);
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

    // Before any GUI is built, so a second launch costs next to nothing. The demo runs beside a
    // real instance and never claims its place.
    std::unique_ptr<SingleInstance> instance;
    if (!demo)
        instance = std::make_unique<SingleInstance>(SingleInstance::defaultSocketPath());
    const SingleInstance::Claim claim =
        instance ? instance->claim() : SingleInstance::Claim::failed;
    switch (claim) {
    case SingleInstance::Claim::claimed:
        break;
    case SingleInstance::Claim::otherInstanceRunning:
        std::fputs("quillmere: already running; showing its window.\n", stdout);
        return 0;
    case SingleInstance::Claim::failed:
        if (!demo)
            std::fputs("quillmere: could not claim the single-instance lock.\n", stderr);
        break;
    }

    QApplication app(argc, argv);
    if (claim == SingleInstance::Claim::claimed && !instance->listen())
        std::fputs("quillmere: could not open the single-instance socket.\n", stderr);
    QApplication::setApplicationDisplayName(QStringLiteral("Quillmere"));
    QApplication::setDesktopFileName(applicationId());
    QApplication::setWindowIcon(applicationIcon());
    QApplication::setQuitOnLastWindowClosed(false);
    limitPaintThreads();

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
    AppParts &parts = services.parts();
    const ScreenContext screens{state,
                                services.urlOpener(),
                                settings,
                                services.clock(),
                                services.site(),
                                services.tick(),
                                parts.shortcuts,
                                services.loginItem(),
                                parts.watchlist,
                                parts.feedback,
                                services.config(),
                                &services.history(),
                                notifier.serviceStatus(),
                                services.forwarding(),
                                &parts.catalog,
                                &services.recentAlerts()};

    // The panel is built the first time it is shown: a tray app that is never opened carries
    // no window. Until then nothing refers to it.
    std::unique_ptr<PanelWindow> builtPanel;
    bool popupWanted = true;
    const auto panel = [&]() -> PanelWindow & {
        if (!builtPanel) {
            builtPanel = std::make_unique<PanelWindow>(
                screens, services.apiKeys(), [&notifier](std::function<void()> done) {
                    notifier.requestPermission(std::move(done));
                });
            QObject::connect(builtPanel.get(), &PanelWindow::quitRequested, &app,
                             &QApplication::quit);
            if (demo)
                builtPanel->setHeaderBadge(QStringLiteral("Demo"));
            builtPanel->setPopup(popupWanted);
        }
        return *builtPanel;
    };
    const auto showPanel = [&panel] {
        PanelWindow &window = panel();
        window.showNear(QCursor::pos());
        window.raise();
        window.activateWindow();
    };

    // Panels and scripts read our state over the bus; the demo keeps off the real name.
    std::unique_ptr<StatusService> statusService;
    if (!demo && bus.isConnected())
        statusService = std::make_unique<StatusService>(bus, state, services.clock(), showPanel);

    // Our item is made whenever there is a session bus: it registers now, or as soon as a
    // panel's watcher appears (at login the panel often comes up after us). Qt decides once per
    // process whether its own tray may use D-Bus, so the classic icon is only made after we know
    // no watcher is there.
    TrayEnvironment environment;
    environment.demo = demo;
    environment.sessionBus = bus.isConnected();
    environment.watcherPresent = bus.isConnected() && StatusNotifierItem::watcherPresent(bus);
    environment.windowPlacesItself = PanelWindow::placesItself(QGuiApplication::platformName());
    // Asked only now that no watcher answered: Qt decides once whether its tray uses D-Bus.
    environment.classicTrayAvailable =
        !environment.watcherPresent && QSystemTrayIcon::isSystemTrayAvailable();
    const TrayMode mode = trayModeAtStart(environment);
    std::unique_ptr<StatusNotifierItem> item;
    if (mode.makeItem)
        item = std::make_unique<StatusNotifierItem>(bus);
    std::unique_ptr<QSystemTrayIcon> fallback;
    if (mode.makeClassicIcon)
        fallback = std::make_unique<QSystemTrayIcon>();
    TrayController tray(state, item.get(), fallback.get());
    QObject::connect(&tray, &TrayController::activated, &app, [&panel](QPoint position) {
        panel().toggleNear(position.isNull() ? QCursor::pos() : position);
    });
    QObject::connect(&tray, &TrayController::openPanelRequested, &app, showPanel);
    QObject::connect(&tray, &TrayController::recentAlertsRequested, &app, [&panel, showPanel] {
        panel().setShowAlerts(true);
        showPanel();
    });
    tray.followRecentAlerts(services.recentAlerts(), services.clock());
    QObject::connect(&tray, &TrayController::refreshRequested, &state, &AppState::refreshNow);
    QObject::connect(&tray, &TrayController::settingsRequested, &app, [&panel, showPanel] {
        panel().setShowSettings(true);
        showPanel();
    });
    QObject::connect(&tray, &TrayController::quitRequested, &app, &QApplication::quit);
    // Shown only once the controller has given it an icon.
    if (fallback)
        fallback->show();

    popupWanted = mode.popup;
    QApplication::setQuitOnLastWindowClosed(mode.quitOnLastWindowClosed);
    if (mode.openWindowAtStart)
        panel().show();
    if (item) {
        QObject::connect(
            item.get(), &StatusNotifierItem::registrationChanged, &app,
            [&builtPanel, &popupWanted, &fallback, mode, environment](bool registered) {
                if (!registered)
                    return;
                const TrayMode now = trayModeAfterRegistration(mode, environment);
                if (now == mode)
                    return;
                if (fallback && !now.makeClassicIcon)
                    fallback->hide();
                QApplication::setQuitOnLastWindowClosed(now.quitOnLastWindowClosed);
                popupWanted = now.popup;
                if (builtPanel && builtPanel->isPopup() != popupWanted)
                    builtPanel->setPopup(popupWanted);
            });
    }
    if (instance)
        QObject::connect(instance.get(), &SingleInstance::showRequested, &app, showPanel);

    // Polling starts at launch whenever a key is known (or once one arrives), so notifications
    // and the label work without the panel ever being opened. Permission, then the release
    // check, as each appearance of the panel does; those reuse the answer for hours.
    state.startPollingAtLaunch();
    notifier.requestPermission([&state] {
        QMetaObject::invokeMethod(
            &state, [&state] { state.checkForAppUpdates(); }, Qt::QueuedConnection);
    });

    const int code = app.exec();
    // The window goes before the services it reads.
    builtPanel.reset();
    return code;
}

} // namespace quillmere
