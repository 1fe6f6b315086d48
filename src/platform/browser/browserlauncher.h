#pragma once

#include "core/model/preferredbrowser.h"
#include "core/services/urlopener.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

namespace quillmere {

class SettingsStore;

// Opens web pages in the browser chosen in the settings, found by its command name on PATH or as
// a Flatpak export, and hands everything else to the desktop's default handler.
class BrowserLauncher final : public UrlOpener {
public:
    using DefaultHandler = std::function<void(const QUrl &url)>;
    // Starts `program` with `arguments` without a shell; false when it could not be started.
    using ProcessStarter =
        std::function<bool(const QString &program, const QStringList &arguments)>;

    explicit BrowserLauncher(const SettingsStore &settings,
                             DefaultHandler defaultHandler = openWithDesktop,
                             ProcessStarter startProcess = startDetached,
                             QStringList flatpakExportDirs = defaultFlatpakExportDirs());

    void open(const QUrl &url) override;
    // Same as open, for an address still in text form: QUrl lower-cases the scheme, so only here
    // can "HTTPS:" be told apart from "https:".
    void openAddress(const QString &address) override;

    // Where the browser would be started from; absent when it is not installed.
    std::optional<QString> findBrowser(PreferredBrowser browser) const;

    // Command names tried on PATH, most specific first.
    static QStringList executableNames(PreferredBrowser browser);
    // Flatpak application ids, as exported into the Flatpak bin folders.
    static QStringList flatpakAppIds(PreferredBrowser browser);
    static QStringList defaultFlatpakExportDirs();

    static void openWithDesktop(const QUrl &url);
    static bool startDetached(const QString &program, const QStringList &arguments);

private:
    void openWeb(const QUrl &url);

    const SettingsStore &m_settings;
    DefaultHandler m_defaultHandler;
    ProcessStarter m_startProcess;
    QStringList m_flatpakExportDirs;
};

} // namespace quillmere
