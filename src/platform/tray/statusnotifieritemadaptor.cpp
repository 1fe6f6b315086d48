#include "platform/tray/statusnotifieritemadaptor.h"

#include "platform/tray/statusnotifieritem.h"

#include <QPoint>

namespace quillmere {

StatusNotifierItemAdaptor::StatusNotifierItemAdaptor(StatusNotifierItem *item)
    : QDBusAbstractAdaptor(item)
    , m_item(item) {}

QString StatusNotifierItemAdaptor::category() const {
    return QStringLiteral("ApplicationStatus");
}

QString StatusNotifierItemAdaptor::id() const {
    return QStringLiteral("quillmere");
}

QString StatusNotifierItemAdaptor::title() const {
    return StatusNotifierItem::title();
}

QString StatusNotifierItemAdaptor::status() const {
    return QStringLiteral("Active");
}

int StatusNotifierItemAdaptor::windowId() const {
    return 0;
}

QString StatusNotifierItemAdaptor::emptyText() const {
    return {};
}

QList<SniIconPixmap> StatusNotifierItemAdaptor::iconPixmap() const {
    return m_item->iconPixmaps();
}

QList<SniIconPixmap> StatusNotifierItemAdaptor::noPixmaps() const {
    return {};
}

QString StatusNotifierItemAdaptor::accessibleDescription() const {
    return m_item->accessibleDescription();
}

SniToolTip StatusNotifierItemAdaptor::toolTip() const {
    return m_item->toolTip();
}

bool StatusNotifierItemAdaptor::itemIsMenu() const {
    return false;
}

QDBusObjectPath StatusNotifierItemAdaptor::menu() const {
    return QDBusObjectPath(m_item->menuPath());
}

QString StatusNotifierItemAdaptor::xAyatanaLabel() const {
    return m_item->label();
}

QString StatusNotifierItemAdaptor::xAyatanaLabelGuide() const {
    return m_item->labelGuide();
}

void StatusNotifierItemAdaptor::Activate(int x, int y) {
    m_item->handleActivate(QPoint(x, y));
}

void StatusNotifierItemAdaptor::SecondaryActivate(int x, int y) {
    m_item->handleSecondaryActivate(QPoint(x, y));
}

void StatusNotifierItemAdaptor::ContextMenu(int x, int y) {
    m_item->handleContextMenu(QPoint(x, y));
}

// Scrolling over the item means nothing to us; the method exists because hosts call it.
void StatusNotifierItemAdaptor::Scroll(int delta, const QString &orientation) {
    Q_UNUSED(delta)
    Q_UNUSED(orientation)
}

} // namespace quillmere
