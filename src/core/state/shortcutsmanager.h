#pragma once

#include "core/api/tornsite.h"

#include "core/model/keyboardshortcut.h"

#include <QList>
#include <QObject>
#include <QUrl>

namespace quillmere {

class SettingsStore;
class UrlOpener;

// The quick links shown on the status screen. Loaded once; the stored document is the truth and
// is only replaced when missing or unreadable.
class ShortcutsManager final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShortcutsManager)
public:
    ShortcutsManager(SettingsStore &settings, UrlOpener &opener, TornSite site,
                     QObject *parent = nullptr);

    const QList<KeyboardShortcut> &shortcuts() const { return m_shortcuts; }
    void loadShortcuts();
    void saveShortcuts();
    // Opens the page when the text is a URL; does nothing otherwise.
    void openURL(const QString &text);

Q_SIGNALS:
    void shortcutsChanged();

private:
    SettingsStore &m_settings;
    UrlOpener &m_opener;
    TornSite m_site;
    QList<KeyboardShortcut> m_shortcuts;
};

} // namespace quillmere
