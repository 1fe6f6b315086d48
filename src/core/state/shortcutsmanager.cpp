#include "core/state/shortcutsmanager.h"

#include "core/services/urlopener.h"
#include "core/settings/settingsstore.h"

namespace quillmere {

ShortcutsManager::ShortcutsManager(SettingsStore &settings, UrlOpener &opener, TornSite site,
                                   QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_opener(opener)
    , m_site(std::move(site)) {
    loadShortcuts();
}

void ShortcutsManager::loadShortcuts() {
    m_shortcuts =
        m_settings.loadOrDefault(keys::customShortcuts, decodeKeyboardShortcutList,
                                 KeyboardShortcut::defaults(m_site), encodeKeyboardShortcutList);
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
