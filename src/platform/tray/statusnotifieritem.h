#pragma once

#include "platform/tray/sniiconpixmap.h"
#include "platform/tray/snitooltip.h"

#include <QDBusConnection>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QString>

#include <functional>
#include <optional>

class QDBusPendingCallWatcher;
class QDBusServiceWatcher;

namespace quillmere {

class StatusNotifierItemAdaptor;
class TrayMenu;

// Our tray item, exported as org.kde.StatusNotifierItem on `connection`. It registers with the
// panel's org.kde.StatusNotifierWatcher at start and again whenever a watcher appears, so it
// comes back after a panel restart.
class StatusNotifierItem final : public QObject {
    Q_OBJECT

public:
    explicit StatusNotifierItem(const QDBusConnection &connection, QObject *parent = nullptr);
    ~StatusNotifierItem() override;
    Q_DISABLE_COPY_MOVE(StatusNotifierItem)

    // Whether a watcher is on the bus and a host shows its items. Blocks for up to `timeoutMs`
    // per call; meant for the one decision at start between this item and a fallback.
    static bool watcherPresent(const QDBusConnection &connection, int timeoutMs = 1000);

    // A text at least as wide as `label` in the panel, so the item keeps its width while a
    // countdown ticks; empty for an empty label.
    static QString labelGuideFor(const QString &label);

    static QString title();

    // Images of the symbol at several sizes, rendered by the caller.
    void setIcon(const QList<QImage> &images);
    // A new icon drawn by `render` the first time a panel asks for it: without a panel (the
    // ordinary window) it is never drawn at all. A `description` replaces the spoken one in the
    // same announcement.
    void setIconSource(std::function<QList<QImage>()> render,
                       std::optional<QString> description = std::nullopt);
    // What screen readers say for the icon (IconAccessibleDesc); empty reads as the app's name.
    // Panels hear of a change as of a new icon.
    void setAccessibleDescription(const QString &text);
    // The text shown beside the icon by hosts that show labels. Empty removes it.
    void setLabel(const QString &text);
    // An empty title reads as the app's name.
    void setToolTip(const QString &title, const QString &description);

    // The context menu that panels draw from the bus; never null.
    TrayMenu *menu() const { return m_menu; }
    // Where hosts find the menu: its object path, or "/NO_DBUSMENU" when it is not exported.
    QString menuPath() const;

    bool isRegistered() const;
    // The well-known name the item is exported under; empty when the bus was unusable.
    QString serviceName() const;

    QList<SniIconPixmap> iconPixmaps() const;
    QString label() const;
    QString labelGuide() const;
    SniToolTip toolTip() const;
    QString accessibleDescription() const;

Q_SIGNALS:
    void activated(QPoint position);
    void secondaryActivated(QPoint position);
    void contextMenuRequested(QPoint position);
    void registrationChanged(bool registered);

private:
    friend class StatusNotifierItemAdaptor;

    QString claimServiceName();
    void registerWithWatcher();
    void registrationFinished(QDBusPendingCallWatcher *call, quint64 attempt);
    void watcherOwnerChanged(const QString &service, const QString &oldOwner,
                             const QString &newOwner);
    void setRegistered(bool registered);

    void handleActivate(QPoint position);
    void handleSecondaryActivate(QPoint position);
    void handleContextMenu(QPoint position);

    QDBusConnection m_connection;
    StatusNotifierItemAdaptor *m_adaptor = nullptr;
    TrayMenu *m_menu = nullptr;
    QDBusServiceWatcher *m_watcher = nullptr;
    QString m_serviceName;
    bool m_ownsServiceName = false;
    bool m_objectExported = false;
    bool m_registered = false;
    // Replies to older registration attempts are ignored once a newer one started.
    quint64 m_registrationAttempt = 0;

    // Drawn on first read; empty once drawn.
    mutable std::function<QList<QImage>()> m_iconSource;
    mutable QList<SniIconPixmap> m_iconPixmaps;
    QString m_label;
    QString m_labelGuide;
    QString m_accessibleDescription;
    QString m_toolTipTitle;
    QString m_toolTipDescription;
};

} // namespace quillmere
