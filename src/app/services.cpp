#include "app/services.h"

namespace quillmere {

CheckServices::CheckServices(AppConfig config)
    : m_settings(SettingsStore::defaultFilePath())
    , m_keyring(QStringLiteral("quillmere"))
    , m_apiKeys(m_keyring, m_settings) {
    m_apiKeys.load();
    m_state = std::make_unique<AppState>(AppServices{m_network, m_clock, m_settings, m_apiKeys,
                                                     m_notifier, m_sound, m_opener, m_loginItem,
                                                     std::move(config)});
}

} // namespace quillmere
