#include "app/desktopservices.h"

#include <QCoreApplication>
#include <QDBusConnection>

namespace quillmere {

DesktopServices::DesktopServices(AppConfig config)
    : m_settings(SettingsStore::defaultFilePath())
    , m_keyring(QStringLiteral("quillmere"))
    , m_apiKeys(m_keyring, m_settings)
    , m_browser(m_settings)
    , m_notifier(QDBusConnection::sessionBus(), m_browser, m_clock, config.gameSiteBase,
                 DBusNotifier::defaultStateDir(),
                 [this](const QString &eventId) { m_sound.playEventId(eventId); })
    , m_loginItem(XdgAutostart::defaultConfigDir(), QCoreApplication::applicationFilePath()) {
    m_apiKeys.load();
    m_state = std::make_unique<AppState>(AppServices{m_network, m_clock, m_settings, m_apiKeys,
                                                     m_notifier, m_sound, m_browser, m_loginItem,
                                                     std::move(config)});
}

} // namespace quillmere
