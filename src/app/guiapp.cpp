#include "app/guiapp.h"

#include "app/desktopservices.h"
#include "app/singleinstance.h"
#include "app/traycontroller.h"
#include "core/model/appearancemode.h"
#include "core/util/applicationid.h"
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

int runGuiApp(int argc, char **argv) {
    if (!hasGraphicalSession()) {
        std::fputs("quillmere: no graphical session found (neither DISPLAY nor WAYLAND_DISPLAY is "
                   "set).\nStart it from your desktop, or run `quillmere --check` to test your "
                   "key from a terminal.\n",
                   stderr);
        return 1;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Quillmere"));
    QApplication::setDesktopFileName(applicationId());
    QApplication::setQuitOnLastWindowClosed(false);

    SingleInstance instance(SingleInstance::defaultSocketPath());
    switch (instance.claim()) {
    case SingleInstance::Claim::claimed:
        break;
    case SingleInstance::Claim::otherInstanceRunning:
        std::fputs("quillmere: already running; showing its window.\n", stdout);
        return 0;
    case SingleInstance::Claim::failed:
        std::fputs("quillmere: could not claim the single-instance socket.\n", stderr);
        break;
    }

    DesktopServices services(AppConfig::fromEnvironment());
    AppState &state = services.appState();
    SettingsStore &settings = services.settings();

    const auto applyMode = [&app](const QString &mode) {
        applyAppearance(app, appearanceModeFromString(mode));
    };
    applyMode(settings.appearanceMode());
    QObject::connect(&settings, &SettingsStore::appearanceModeChanged, &app, applyMode);

    Notifier &notifier = services.notifier();
    const ScreenContext screens{
        state,           services.urlOpener(),    settings, services.clock(), services.site(),
        services.tick(), state.shortcutsManager()};
    PanelWindow panel(screens, services.apiKeys(), [&notifier](std::function<void()> done) {
        notifier.requestPermission(std::move(done));
    });
    QObject::connect(&panel, &PanelWindow::quitRequested, &app, &QApplication::quit);

    // Our item is made whenever there is a session bus: it registers now, or as soon as a
    // panel's watcher appears (at login the panel often comes up after us). Qt decides once per
    // process whether its own tray may use D-Bus, so the classic icon is only made after we know
    // no watcher is there.
    const QDBusConnection bus = QDBusConnection::sessionBus();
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

    if (!watcherNow && !fallback) {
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
