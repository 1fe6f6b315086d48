#pragma once

#include "core/state/menubarlabel.h"
#include "platform/tray/traymenu.h"

#include <QObject>
#include <QPoint>
#include <QString>

#include <memory>

class QMenu;
class QSystemTrayIcon;

namespace quillmere {

class AppState;
class Clock;
class RecentAlerts;
class StatusNotifierItem;

// Keeps the tray item in step with the state: the symbol, or while flying the plane, flag and
// countdown. Works over our StatusNotifierItem or, where no watcher exists, Qt's tray icon; both
// offer the same context menu, whose entries come out as the request signals below.
class TrayController final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TrayController)
public:
    // Either or both of `item` and `fallback` may be set (the classic icon stands in until a
    // panel's watcher takes our item); neither is owned.
    TrayController(AppState &state, StatusNotifierItem *item, QSystemTrayIcon *fallback,
                   QObject *parent = nullptr);
    ~TrayController() override;

    // The symbol currently drawn as the icon.
    QString iconSymbol() const { return m_iconSymbol; }
    // Derives the icon and label from the state now; changes of the state do so at the end of
    // the event-loop turn that made them.
    void refresh();
    // The context menu of the classic icon, also shown where a panel asks our item for one.
    // Most panels draw the exported menu themselves, so our item alone builds it on the first
    // request; null until then.
    QMenu *contextMenu() const { return m_contextMenu.get(); }
    // The tooltip ends with the newest of these ("Last alert: …, 5m ago"), told afresh with
    // each new alert and each reply. Neither is owned.
    void followRecentAlerts(const RecentAlerts &recent, const Clock &clock);

Q_SIGNALS:
    // The user clicked the item; the point is where, in screen coordinates (may be null).
    void activated(QPoint position);
    // Context-menu entries.
    void openPanelRequested();
    void recentAlertsRequested();
    void refreshRequested();
    void settingsRequested();
    void quitRequested();

private:
    void refreshToolTip();
    void refreshClassicToolTip();
    void setIconSymbol(const QString &symbol);
    void trigger(TrayMenu::Action action);
    QMenu &ensureContextMenu();

    AppState &m_state;
    const RecentAlerts *m_recent = nullptr;
    const Clock *m_clock = nullptr;
    StatusNotifierItem *m_item;
    QSystemTrayIcon *m_fallback;
    std::unique_ptr<QMenu> m_contextMenu;
    QString m_iconSymbol;
    QString m_text;
    TrayToolTip m_toolTip;
};

} // namespace quillmere
