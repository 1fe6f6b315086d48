#include "app/checkservices.h"

namespace quillmere {

CheckServices::CheckServices(AppConfig config)
    : m_tick(m_user.clock)
    , m_services{m_user.network, m_user.clock, m_tick,   m_user.settings, m_user.apiKeys,
                 m_notifier,     m_sound,      m_opener, m_loginItem,     std::move(config)}
    , m_parts(m_services)
    , m_state(m_services, m_parts) {}

} // namespace quillmere
