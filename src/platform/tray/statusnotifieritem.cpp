#include "platform/tray/statusnotifieritem.h"

#include "platform/tray/statusnotifieritemadaptor.h"
#include "platform/tray/trayiconrenderer.h"
#include "platform/tray/traymenu.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QLoggingCategory>

namespace quillmere {

namespace {

Q_LOGGING_CATEGORY(lcTray, "com.quillmere.Tray")

const QString kItemPath = QStringLiteral("/StatusNotifierItem");
const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString kWatcherInterface = QStringLiteral("org.kde.StatusNotifierWatcher");
constexpr int kRegistrationTimeoutMs = 5000;
// More items than this from one process on one bus would be a fault of ours.
constexpr int kMaxServiceNameAttempts = 64;

void registerSniDBusTypes() {
    qDBusRegisterMetaType<SniIconPixmap>();
    qDBusRegisterMetaType<QList<SniIconPixmap>>();
    qDBusRegisterMetaType<SniToolTip>();
}

QList<SniIconPixmap> toIconPixmaps(const QList<QImage> &images) {
    QList<SniIconPixmap> pixmaps;
    for (const QImage &image : images) {
        if (!image.isNull()) {
            pixmaps.append(TrayIconRenderer::toIconPixmap(image));
        }
    }
    return pixmaps;
}

} // namespace

StatusNotifierItem::StatusNotifierItem(const QDBusConnection &connection, QObject *parent)
    : QObject(parent)
    , m_connection(connection) {
    registerSniDBusTypes();
    m_adaptor = new StatusNotifierItemAdaptor(this);
    m_menu = new TrayMenu(this);

    if (!m_connection.isConnected()) {
        qCWarning(lcTray) << "No D-Bus connection; the tray item is not exported:"
                          << m_connection.lastError().message();
        return;
    }
    m_serviceName = claimServiceName();
    // Before the item is announced, so a host that reads the Menu property finds it.
    if (!m_menu->exportOn(m_connection))
        qCWarning(lcTray) << "Could not export the tray menu at" << TrayMenu::objectPath();
    m_objectExported =
        m_connection.registerObject(kItemPath, this, QDBusConnection::ExportAdaptors);
    if (!m_objectExported) {
        qCWarning(lcTray) << "Could not export the tray item at" << kItemPath;
        return;
    }

    // Watch before the first attempt, so a watcher that appears in between is not missed.
    m_watcher = new QDBusServiceWatcher(kWatcherService, m_connection,
                                        QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            &StatusNotifierItem::watcherOwnerChanged);
    registerWithWatcher();
}

StatusNotifierItem::~StatusNotifierItem() {
    if (m_objectExported) {
        m_connection.unregisterObject(kItemPath);
    }
    if (m_ownsServiceName) {
        m_connection.unregisterService(m_serviceName);
    }
}

bool StatusNotifierItem::watcherPresent(const QDBusConnection &connection, int timeoutMs) {
    if (!connection.isConnected()) {
        return false;
    }
    QDBusMessage hasOwner = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    hasOwner << kWatcherService;
    const QDBusMessage owned = connection.call(hasOwner, QDBus::Block, timeoutMs);
    if (owned.type() != QDBusMessage::ReplyMessage || !owned.arguments().value(0).toBool()) {
        return false;
    }

    QDBusMessage get = QDBusMessage::createMethodCall(
        kWatcherService, kWatcherPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    get << kWatcherInterface << QStringLiteral("IsStatusNotifierHostRegistered");
    get.setAutoStartService(false);
    const QDBusMessage reply = connection.call(get, QDBus::Block, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        qCInfo(lcTray) << "The StatusNotifierWatcher did not say whether a host is there:"
                       << reply.errorMessage();
        return false;
    }
    return qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant().toBool();
}

QString StatusNotifierItem::labelGuideFor(const QString &label) {
    if (label.isEmpty()) {
        return {};
    }
    // Wide enough for any flight countdown beside the plane icon; a longer label guides itself
    // with its digits widened to zeros.
    static const QString widest = QStringLiteral("🇬🇧00:00:00");
    if (label.size() <= widest.size()) {
        return widest;
    }
    QString guide = label;
    for (QChar &c : guide) {
        if (c.isDigit()) {
            c = QLatin1Char('0');
        }
    }
    return guide;
}

QString StatusNotifierItem::title() {
    return QStringLiteral("Quillmere");
}

void StatusNotifierItem::setIcon(const QList<QImage> &images) {
    const QList<SniIconPixmap> pixmaps = toIconPixmaps(images);
    if (!m_iconSource && pixmaps == m_iconPixmaps) {
        return;
    }
    m_iconSource = nullptr;
    m_iconPixmaps = pixmaps;
    Q_EMIT m_adaptor->NewIcon();
}

void StatusNotifierItem::setIconSource(std::function<QList<QImage>()> render,
                                       std::optional<QString> description) {
    m_iconSource = std::move(render);
    m_iconPixmaps.clear();
    if (description)
        m_accessibleDescription = *description;
    Q_EMIT m_adaptor->NewIcon();
}

void StatusNotifierItem::setAccessibleDescription(const QString &text) {
    if (text == m_accessibleDescription)
        return;
    m_accessibleDescription = text;
    Q_EMIT m_adaptor->NewIcon();
}

QString StatusNotifierItem::accessibleDescription() const {
    return m_accessibleDescription.isEmpty() ? title() : m_accessibleDescription;
}

void StatusNotifierItem::setLabel(const QString &text) {
    if (text == m_label) {
        return;
    }
    m_label = text;
    m_labelGuide = labelGuideFor(text);
    Q_EMIT m_adaptor->XAyatanaNewLabel(m_label, m_labelGuide);
}

void StatusNotifierItem::setToolTip(const QString &title, const QString &description) {
    if (title == m_toolTipTitle && description == m_toolTipDescription)
        return;
    m_toolTipTitle = title;
    m_toolTipDescription = description;
    Q_EMIT m_adaptor->NewToolTip();
}

QString StatusNotifierItem::menuPath() const {
    return m_menu->isExported() ? TrayMenu::objectPath() : QStringLiteral("/NO_DBUSMENU");
}

bool StatusNotifierItem::isRegistered() const {
    return m_registered;
}

QString StatusNotifierItem::serviceName() const {
    return m_serviceName;
}

QList<SniIconPixmap> StatusNotifierItem::iconPixmaps() const {
    if (m_iconSource) {
        m_iconPixmaps = toIconPixmaps(m_iconSource());
        m_iconSource = nullptr;
    }
    return m_iconPixmaps;
}

QString StatusNotifierItem::label() const {
    return m_label;
}

QString StatusNotifierItem::labelGuide() const {
    return m_labelGuide;
}

SniToolTip StatusNotifierItem::toolTip() const {
    SniToolTip tip;
    tip.title = m_toolTipTitle.isEmpty() ? title() : m_toolTipTitle;
    tip.description = m_toolTipDescription;
    return tip;
}

QString StatusNotifierItem::claimServiceName() {
    const QString base =
        QStringLiteral("org.kde.StatusNotifierItem-%1-").arg(QCoreApplication::applicationPid());
    QDBusConnectionInterface *bus = m_connection.interface();
    for (int n = 1; bus && n <= kMaxServiceNameAttempts; ++n) {
        QString name = base + QString::number(n);
        // The bus grants a name we already own again, so ask first: another item of ours
        // on this connection may hold it.
        const QDBusReply<bool> taken = bus->isServiceRegistered(name);
        if (taken.isValid() && taken.value()) {
            continue;
        }
        if (m_connection.registerService(name)) {
            m_ownsServiceName = true;
            return name;
        }
    }
    // Watchers accept a unique name as well.
    qCWarning(lcTray) << "Could not claim a StatusNotifierItem name; using"
                      << m_connection.baseService();
    return m_connection.baseService();
}

void StatusNotifierItem::registerWithWatcher() {
    const quint64 attempt = ++m_registrationAttempt;
    QDBusMessage message =
        QDBusMessage::createMethodCall(kWatcherService, kWatcherPath, kWatcherInterface,
                                       QStringLiteral("RegisterStatusNotifierItem"));
    message << m_serviceName;
    // Without a panel nobody should be started for us; the service watcher tells us when one
    // comes.
    message.setAutoStartService(false);
    auto *call =
        new QDBusPendingCallWatcher(m_connection.asyncCall(message, kRegistrationTimeoutMs), this);
    connect(call, &QDBusPendingCallWatcher::finished, this,
            [this, attempt](QDBusPendingCallWatcher *finished) {
                registrationFinished(finished, attempt);
            });
}

void StatusNotifierItem::registrationFinished(QDBusPendingCallWatcher *call, quint64 attempt) {
    call->deleteLater();
    if (attempt != m_registrationAttempt) {
        return;
    }
    if (call->isError()) {
        const QDBusError error = call->error();
        // No watcher yet is normal: the service watcher calls us back when one comes.
        if (error.type() != QDBusError::ServiceUnknown &&
            error.name() != QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner")) {
            qCWarning(lcTray) << "The StatusNotifierWatcher refused the tray item:" << error.name()
                              << error.message();
        }
        setRegistered(false);
        return;
    }
    qCInfo(lcTray) << "Tray item registered as" << m_serviceName;
    setRegistered(true);
}

void StatusNotifierItem::watcherOwnerChanged(const QString &service, const QString &oldOwner,
                                             const QString &newOwner) {
    Q_UNUSED(service)
    Q_UNUSED(oldOwner)
    // A new owner is a new watcher that has never heard of us, even if it replaced the old one
    // directly.
    setRegistered(false);
    if (newOwner.isEmpty()) {
        ++m_registrationAttempt;
        return;
    }
    registerWithWatcher();
}

void StatusNotifierItem::setRegistered(bool registered) {
    if (registered == m_registered) {
        return;
    }
    m_registered = registered;
    Q_EMIT registrationChanged(registered);
}

void StatusNotifierItem::handleActivate(QPoint position) {
    Q_EMIT activated(position);
}

void StatusNotifierItem::handleSecondaryActivate(QPoint position) {
    Q_EMIT secondaryActivated(position);
}

void StatusNotifierItem::handleContextMenu(QPoint position) {
    Q_EMIT contextMenuRequested(position);
}

} // namespace quillmere
