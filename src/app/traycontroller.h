#pragma once

#include <QObject>
#include <QPoint>
#include <QString>

class QSystemTrayIcon;

namespace quillmere {

class AppState;
class StatusNotifierItem;

// Keeps the tray item in step with the state: the symbol, or while flying the plane, flag and
// countdown. Works over our StatusNotifierItem or, where no watcher exists, Qt's tray icon.
class TrayController final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TrayController)
public:
    // Either or both of `item` and `fallback` may be set (the classic icon stands in until a
    // panel's watcher takes our item); neither is owned.
    TrayController(AppState &state, StatusNotifierItem *item, QSystemTrayIcon *fallback,
                   QObject *parent = nullptr);

    // The symbol currently drawn as the icon.
    QString iconSymbol() const { return m_iconSymbol; }
    void refresh();

Q_SIGNALS:
    // The user clicked the item; the point is where, in screen coordinates (may be null).
    void activated(QPoint position);

private:
    void setIconSymbol(const QString &symbol);

    AppState &m_state;
    StatusNotifierItem *m_item;
    QSystemTrayIcon *m_fallback;
    QString m_iconSymbol;
    QString m_text;
};

} // namespace quillmere
