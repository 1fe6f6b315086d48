/*
 * Routes a link either to the browser picked in the settings or to the default handler. Both
 * public ways in check the scheme first; only "http" and "https" go on to openWeb, which looks up
 * the browser and starts it with the address as its one argument. Each failure on that path, from
 * an invalid address to a program that does not start, ends in the default handler. The handler
 * and the process starter are passed in as functions, so the routing does not depend on how either
 * does its work.
 */
#include "platform/browser/browserlauncher.h"

#include "core/settings/settingsstore.h"

#include <QDesktopServices>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>

namespace quillmere {

namespace {

bool isWebScheme(const QString &scheme) {
    // Case-sensitive on purpose: anything but these two goes to the desktop.
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// The scheme as written, before QUrl lower-cases it; empty when there is none.
QString rawScheme(const QString &address) {
    // A colon at position 0 leaves no scheme before it, and no colon at all gives -1; both count
    // as none.
    const qsizetype colon = address.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        return {};
    QString scheme = address.left(colon);
    // A scheme must begin with an ASCII letter. An address with a leading space therefore has no
    // scheme here and goes to the default handler.
    if (!scheme.at(0).isLetter() || scheme.at(0).unicode() > 0x7f)
        return {};
    for (QChar c : scheme) {
        const bool ok = (c.unicode() < 0x80 && c.isLetterOrNumber()) || c == QLatin1Char('+') ||
                        c == QLatin1Char('-') || c == QLatin1Char('.');
        if (!ok)
            return {};
    }
    return scheme;
}

} // namespace

// The settings are held by reference and read at each web link, so the store must outlive this
// object.
BrowserLauncher::BrowserLauncher(const SettingsStore &settings, DefaultHandler defaultHandler,
                                 ProcessStarter startProcess, QStringList flatpakExportDirs)
    : m_settings(settings)
    , m_defaultHandler(std::move(defaultHandler))
    , m_startProcess(std::move(startProcess))
    , m_flatpakExportDirs(std::move(flatpakExportDirs)) {}

void BrowserLauncher::open(const QUrl &url) {
    // QUrl has already lower-cased the scheme here, so a link written as "HTTPS:" still counts as
    // a web page, unlike in openAddress.
    if (!isWebScheme(url.scheme())) {
        m_defaultHandler(url);
        return;
    }
    openWeb(url);
}

void BrowserLauncher::openAddress(const QString &address) {
    const QUrl url(address);
    if (!isWebScheme(rawScheme(address))) {
        m_defaultHandler(url);
        return;
    }
    openWeb(url);
}

void BrowserLauncher::openWeb(const QUrl &url) {
    if (!url.isValid()) {
        m_defaultHandler(url);
        return;
    }
    // Read on every call so a change in the settings applies to the next link.
    const PreferredBrowser choice = preferredBrowserFromStoredValue(m_settings.preferredBrowser());
    // The system choice has no command names and no Flatpak ids, so it finds nothing and falls
    // through to the default handler below.
    const std::optional<QString> program = findBrowser(choice);
    // A browser that is gone or will not start still leaves the user with an open page.
    if (!program || !m_startProcess(*program, {url.toString(QUrl::FullyEncoded)}))
        m_defaultHandler(url);
}

std::optional<QString> BrowserLauncher::findBrowser(PreferredBrowser browser) const {
    // Names on PATH are tried before Flatpak exports, so a browser installed both ways starts from
    // PATH.
    for (const QString &name : executableNames(browser)) {
        const QString path = QStandardPaths::findExecutable(name);
        if (!path.isEmpty())
            return path;
    }
    const QStringList appIds = flatpakAppIds(browser);
    // The check for empty folders matters: findExecutable given an empty list searches PATH
    // instead, which would go beyond the export folders.
    if (appIds.isEmpty() || m_flatpakExportDirs.isEmpty())
        return std::nullopt;
    for (const QString &appId : appIds) {
        const QString path = QStandardPaths::findExecutable(appId, m_flatpakExportDirs);
        if (!path.isEmpty())
            return path;
    }
    return std::nullopt;
}

QStringList BrowserLauncher::executableNames(PreferredBrowser browser) {
    // A new browser needs a case here and in flatpakAppIds. There is no default label, so a
    // compiler can warn about a missing one; the return after the switch covers values outside the
    // enum.
    switch (browser) {
    case PreferredBrowser::system:
    case PreferredBrowser::safari:
        return {};
    case PreferredBrowser::chrome:
        return {QStringLiteral("google-chrome-stable"), QStringLiteral("google-chrome")};
    case PreferredBrowser::firefox:
        return {QStringLiteral("firefox"), QStringLiteral("firefox-esr")};
    case PreferredBrowser::edge:
        return {QStringLiteral("microsoft-edge-stable"), QStringLiteral("microsoft-edge")};
    case PreferredBrowser::brave:
        return {QStringLiteral("brave-browser"), QStringLiteral("brave-browser-stable"),
                QStringLiteral("brave")};
    case PreferredBrowser::chromium:
        return {QStringLiteral("chromium"), QStringLiteral("chromium-browser")};
    }
    return {};
}

QStringList BrowserLauncher::flatpakAppIds(PreferredBrowser browser) {
    switch (browser) {
    case PreferredBrowser::system:
    case PreferredBrowser::safari:
        return {};
    case PreferredBrowser::chrome:
        return {QStringLiteral("com.google.Chrome")};
    case PreferredBrowser::firefox:
        return {QStringLiteral("org.mozilla.firefox")};
    case PreferredBrowser::edge:
        return {QStringLiteral("com.microsoft.Edge")};
    case PreferredBrowser::brave:
        return {QStringLiteral("com.brave.Browser")};
    case PreferredBrowser::chromium:
        return {QStringLiteral("org.chromium.Chromium")};
    }
    return {};
}

// The order counts, because findBrowser takes the first hit: a per-user installation wins over the
// system one.
QStringList BrowserLauncher::defaultFlatpakExportDirs() {
    // The per-user installation lives under the data home, the system one under /var/lib.
    return {QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                QStringLiteral("/flatpak/exports/bin"),
            QStringLiteral("/var/lib/flatpak/exports/bin")};
}

// The result is dropped because this is the last resort; there is nothing further to fall back on.
void BrowserLauncher::openWithDesktop(const QUrl &url) {
    QDesktopServices::openUrl(url);
}

bool BrowserLauncher::startDetached(const QString &program, const QStringList &arguments) {
    // True means only that the process started, not that a page opened. The browser is detached,
    // so it keeps running after this program quits.
    return QProcess::startDetached(program, arguments);
}

} // namespace quillmere
