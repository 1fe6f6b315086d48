#include "core/state/shortcutsmanager.h"

#include "core/services/urlopener.h"
#include "core/settings/settingsstore.h"

namespace quillmere {

ShortcutsManager::ShortcutsManager(SettingsStore &settings, UrlOpener &opener, QUrl gameSiteBase,
                                   QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_opener(opener)
    , m_gameSiteBase(std::move(gameSiteBase)) {
    loadShortcuts();
}

void ShortcutsManager::loadShortcuts() {
    const auto stored = m_settings.document(keys::customShortcuts);
    if (stored) {
        if (auto decoded = decodeKeyboardShortcutList(*stored)) {
            m_shortcuts = *decoded;
            Q_EMIT shortcutsChanged();
            return;
        }
    }
    m_shortcuts = KeyboardShortcut::defaults(m_gameSiteBase);
    saveShortcuts();
    Q_EMIT shortcutsChanged();
}

void ShortcutsManager::saveShortcuts() {
    m_settings.setDocument(keys::customShortcuts, encodeKeyboardShortcutList(m_shortcuts));
}

void ShortcutsManager::openURL(const QString &text) {
    const QUrl url(text, QUrl::StrictMode);
    if (text.isEmpty() || !url.isValid() || url.scheme().isEmpty())
        return;
    m_opener.openAddress(text);
}

} // namespace quillmere
