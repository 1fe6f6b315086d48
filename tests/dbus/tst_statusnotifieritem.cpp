#include "platform/tray/statusnotifieritem.h"

#include "support/dbussandbox.h"
#include "support/recordingwatcher.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QImage>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>

#include <memory>

using namespace quillmere;

namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString itemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString itemPath = QStringLiteral("/StatusNotifierItem");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

} // namespace

// Collects the item's signals as a host sees them on the bus.
class SignalRecorder : public QObject {
    Q_OBJECT

public:
    QList<QStringList> labels;
    int newIcons = 0;
    int newToolTips = 0;

public Q_SLOTS:
    void onLabel(const QString &label, const QString &guide) { labels.append({label, guide}); }
    void onNewIcon() { ++newIcons; }
    void onNewToolTip() { ++newToolTips; }
};

class TestStatusNotifierItem : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void registersAtStartWithWatcherPresent();
    void registersWhenWatcherAppearsLater();
    void registersAgainAfterWatcherRestarts();
    void secondItemTakesAnotherName();
    void releasesNameWhenDestroyed();
    void propertiesReadOverBus();
    void accessibleDescriptionsReadOverBus();
    void propertiesHaveHostTypes_data();
    void propertiesHaveHostTypes();
    void labelSignalOncePerChange();
    void newIconOnlyWhenImagesChange();
    void iconSourceDrawnOnlyWhenAPanelReads();
    void clickMethodsEmitWithPoint_data();
    void clickMethodsEmitWithPoint();
    void watcherPresent_data();
    void watcherPresent();
    void labelGuideKeepsWidth();

private:
    QDBusConnection itemConnection() const { return m_bus->connection(); }
    std::unique_ptr<WatcherHost> makeWatcher(bool hostRegistered = true) {
        return std::make_unique<WatcherHost>(m_bus->address(), hostRegistered);
    }
    // NewIcon and the label signal into `recorder`; a label set after icon changes marks the
    // point by which every earlier signal has arrived.
    bool recordIconsAndLabels(const StatusNotifierItem &item, SignalRecorder &recorder) {
        const bool connected =
            m_client.connect(item.serviceName(), itemPath, itemInterface, QStringLiteral("NewIcon"),
                             &recorder, SLOT(onNewIcon())) &&
            m_client.connect(item.serviceName(), itemPath, itemInterface,
                             QStringLiteral("XAyatanaNewLabel"), &recorder,
                             SLOT(onLabel(QString, QString)));
        syncWithBus(m_client);
        return connected;
    }
    // Returns once the bus has handled everything `connection` sent before.
    static void syncWithBus(const QDBusConnection &connection) {
        QVERIFY(connection.interface()
                    ->isServiceRegistered(QStringLiteral("org.freedesktop.DBus"))
                    .value());
    }
    // Calls the item without blocking the event loop it answers from.
    static QDBusMessage callAndWait(const QDBusConnection &connection,
                                    const QDBusMessage &message) {
        QDBusPendingCallWatcher call(connection.asyncCall(message, 5000));
        QSignalSpy finished(&call, &QDBusPendingCallWatcher::finished);
        if (!call.isFinished()) {
            finished.wait(6000);
        }
        return call.reply();
    }
    static QDBusMessage itemCall(const QString &service, const QString &interface,
                                 const QString &method) {
        return QDBusMessage::createMethodCall(service, itemPath, interface, method);
    }
    QVariant getProperty(const StatusNotifierItem &item, const QString &name) const {
        QDBusMessage get = itemCall(item.serviceName(), propertiesInterface, QStringLiteral("Get"));
        get << itemInterface << name;
        const QDBusMessage reply = callAndWait(m_client, get);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            return {};
        }
        return qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant();
    }

    std::unique_ptr<DBusSandbox> m_bus;
    QString m_clientName;
    QDBusConnection m_client = QDBusConnection(QString());
};

void TestStatusNotifierItem::init() {
    // A fresh bus per test: names and registrations of one test never reach the next.
    m_bus = std::make_unique<DBusSandbox>();
    QString error;
    QVERIFY2(m_bus->start(&error), qPrintable(error));
    m_clientName = QStringLiteral("sni-client-") + QUuid::createUuid().toString();
    m_client = QDBusConnection::connectToBus(m_bus->address(), m_clientName);
    QVERIFY(m_client.isConnected());
}

void TestStatusNotifierItem::cleanup() {
    m_client = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(m_clientName);
    m_bus.reset();
}

void TestStatusNotifierItem::registersAtStartWithWatcherPresent() {
    auto watcher = makeWatcher();
    QVERIFY(watcher->appear());

    StatusNotifierItem item(itemConnection());
    QSignalSpy changes(&item, &StatusNotifierItem::registrationChanged);

    const QRegularExpression name(QStringLiteral("^org\\.kde\\.StatusNotifierItem-%1-[0-9]+$")
                                      .arg(QCoreApplication::applicationPid()));
    QVERIFY2(name.match(item.serviceName()).hasMatch(), qPrintable(item.serviceName()));
    QCOMPARE(m_client.interface()->serviceOwner(item.serviceName()).value(),
             itemConnection().baseService());

    QTRY_COMPARE(watcher->registrations(), QStringList{item.serviceName()});
    QTRY_VERIFY(item.isRegistered());
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes.at(0).at(0).toBool(), true);
}

void TestStatusNotifierItem::registersWhenWatcherAppearsLater() {
    StatusNotifierItem item(itemConnection());
    QSignalSpy changes(&item, &StatusNotifierItem::registrationChanged);
    // The first attempt, and the item's interest in the watcher's name, reach the bus first.
    syncWithBus(itemConnection());
    QVERIFY(!item.isRegistered());

    auto watcher = makeWatcher();
    QVERIFY(watcher->appear());

    QTRY_VERIFY(item.isRegistered());
    QCOMPARE(watcher->registrations(), QStringList{item.serviceName()});
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes.at(0).at(0).toBool(), true);
}

void TestStatusNotifierItem::registersAgainAfterWatcherRestarts() {
    auto watcher = makeWatcher();
    QVERIFY(watcher->appear());
    StatusNotifierItem item(itemConnection());
    QSignalSpy changes(&item, &StatusNotifierItem::registrationChanged);
    QTRY_VERIFY(item.isRegistered());

    watcher->vanish();
    QTRY_VERIFY(!item.isRegistered());

    QVERIFY(watcher->appear());
    QTRY_COMPARE(watcher->registrations(), QStringList({item.serviceName(), item.serviceName()}));
    QTRY_VERIFY(item.isRegistered());

    QList<bool> states;
    for (const QVariantList &change : changes) {
        states.append(change.at(0).toBool());
    }
    QCOMPARE(states, QList<bool>({true, false, true}));
}

void TestStatusNotifierItem::secondItemTakesAnotherName() {
    const QString otherName = QStringLiteral("sni-other-") + QUuid::createUuid().toString();
    QDBusConnection other = QDBusConnection::connectToBus(m_bus->address(), otherName);
    QVERIFY(other.isConnected());
    auto watcher = makeWatcher();
    QVERIFY(watcher->appear());

    {
        StatusNotifierItem first(itemConnection());
        StatusNotifierItem second(other);

        QVERIFY(!first.serviceName().isEmpty());
        QVERIFY(first.serviceName() != second.serviceName());
        QCOMPARE(m_client.interface()->serviceOwner(first.serviceName()).value(),
                 itemConnection().baseService());
        QCOMPARE(m_client.interface()->serviceOwner(second.serviceName()).value(),
                 other.baseService());
        QTRY_VERIFY(first.isRegistered() && second.isRegistered());
        QStringList registered = watcher->registrations();
        registered.sort();
        QStringList expected{first.serviceName(), second.serviceName()};
        expected.sort();
        QCOMPARE(registered, expected);
    }
    QDBusConnection::disconnectFromBus(otherName);
}

void TestStatusNotifierItem::releasesNameWhenDestroyed() {
    auto item = std::make_unique<StatusNotifierItem>(itemConnection());
    const QString name = item->serviceName();
    QVERIFY(m_client.interface()->isServiceRegistered(name).value());

    item.reset();
    syncWithBus(itemConnection());
    // Panels drop an item when its name leaves the bus.
    QVERIFY(!m_client.interface()->isServiceRegistered(name).value());
}

void TestStatusNotifierItem::propertiesReadOverBus() {
    StatusNotifierItem item(itemConnection());
    QImage small(1, 1, QImage::Format_ARGB32);
    small.setPixel(0, 0, qRgba(0x11, 0x22, 0x33, 0x44));
    QImage wide(2, 1, QImage::Format_ARGB32);
    wide.setPixel(0, 0, qRgba(0xff, 0x00, 0x00, 0xff));
    wide.setPixel(1, 0, qRgba(0x00, 0x00, 0xff, 0x80));
    item.setIcon({small, wide});
    const QString flying = QStringLiteral("✈️🇲🇽12:34");
    item.setLabel(flying);
    item.setToolTip(QStringLiteral("Flying to Mexico"), QStringLiteral("Lands at 14:05"));

    QDBusMessage getAll =
        itemCall(item.serviceName(), propertiesInterface, QStringLiteral("GetAll"));
    getAll << itemInterface;
    const QDBusMessage reply = callAndWait(m_client, getAll);
    QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
    const auto all = qdbus_cast<QVariantMap>(reply.arguments().constFirst());

    QCOMPARE(all.value(QStringLiteral("Category")).toString(), QStringLiteral("ApplicationStatus"));
    QCOMPARE(all.value(QStringLiteral("Id")).toString(), QStringLiteral("quillmere"));
    QCOMPARE(all.value(QStringLiteral("Title")).toString(), QStringLiteral("Quillmere"));
    QCOMPARE(all.value(QStringLiteral("Status")).toString(), QStringLiteral("Active"));
    QCOMPARE(all.value(QStringLiteral("WindowId")).toInt(), 0);
    QCOMPARE(all.value(QStringLiteral("IconName")).toString(), QString());
    QCOMPARE(all.value(QStringLiteral("ItemIsMenu")).toBool(), false);
    QCOMPARE(qvariant_cast<QDBusObjectPath>(all.value(QStringLiteral("Menu"))).path(),
             QStringLiteral("/TrayMenu"));
    QCOMPARE(all.value(QStringLiteral("XAyatanaLabel")).toString(), flying);
    QVERIFY(!all.value(QStringLiteral("XAyatanaLabelGuide")).toString().isEmpty());

    const auto pixmaps = qdbus_cast<QList<SniIconPixmap>>(
        all.value(QStringLiteral("IconPixmap")).value<QDBusArgument>());
    QCOMPARE(pixmaps.size(), 2);
    QCOMPARE(pixmaps.at(0).width, 1);
    QCOMPARE(pixmaps.at(0).height, 1);
    QCOMPARE(pixmaps.at(0).bytes, QByteArray::fromHex("44112233"));
    QCOMPARE(pixmaps.at(1).width, 2);
    QCOMPARE(pixmaps.at(1).height, 1);
    QCOMPARE(pixmaps.at(1).bytes, QByteArray::fromHex("ffff0000"
                                                      "800000ff"));

    const auto tip =
        qdbus_cast<SniToolTip>(all.value(QStringLiteral("ToolTip")).value<QDBusArgument>());
    QCOMPARE(tip.title, QStringLiteral("Flying to Mexico"));
    QCOMPARE(tip.description, QStringLiteral("Lands at 14:05"));

    // Landed: the label goes and the tooltip names the app again.
    item.setLabel(QString());
    item.setToolTip(QString(), QStringLiteral("Energy 100/100"));
    QCOMPARE(getProperty(item, QStringLiteral("XAyatanaLabel")).toString(), QString());
    const auto landed =
        qdbus_cast<SniToolTip>(getProperty(item, QStringLiteral("ToolTip")).value<QDBusArgument>());
    QCOMPARE(landed.title, QStringLiteral("Quillmere"));
    QCOMPARE(landed.description, QStringLiteral("Energy 100/100"));
}

// GNOME's AppIndicator extension reads both for screen readers, and logs an error for every item
// read when they are missing. Panels re-read them on NewIcon.
void TestStatusNotifierItem::accessibleDescriptionsReadOverBus() {
    StatusNotifierItem item(itemConnection());
    SignalRecorder recorder;
    QVERIFY(recordIconsAndLabels(item, recorder));
    const QStringList properties{QStringLiteral("IconAccessibleDesc"),
                                 QStringLiteral("AttentionAccessibleDesc")};
    for (const QString &property : properties) {
        const QVariant value = getProperty(item, property);
        QCOMPARE(value.metaType(), QMetaType::fromType<QString>());
        QCOMPARE(value.toString(), QStringLiteral("Quillmere"));
    }

    const QString flying = QStringLiteral("Flying to Mexico, 12 minutes left");
    item.setAccessibleDescription(flying);
    item.setAccessibleDescription(flying);
    for (const QString &property : properties)
        QCOMPARE(getProperty(item, property).toString(), flying);

    // A new icon and its description come in one announcement.
    QImage image(1, 1, QImage::Format_ARGB32);
    image.fill(Qt::white);
    item.setIconSource([image] { return QList<QImage>{image}; }, QStringLiteral("Quillmere"));
    QCOMPARE(getProperty(item, properties.constFirst()).toString(), QStringLiteral("Quillmere"));
    item.setLabel(QStringLiteral("marker"));
    QTRY_COMPARE(recorder.labels.size(), 1);
    QCOMPARE(recorder.newIcons, 2);
}

void TestStatusNotifierItem::propertiesHaveHostTypes_data() {
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("signature");

    QTest::newRow("IconPixmap") << QStringLiteral("IconPixmap") << QStringLiteral("a(iiay)");
    QTest::newRow("ToolTip") << QStringLiteral("ToolTip") << QStringLiteral("(sa(iiay)ss)");
    QTest::newRow("OverlayIconPixmap")
        << QStringLiteral("OverlayIconPixmap") << QStringLiteral("a(iiay)");
    QTest::newRow("AttentionIconPixmap")
        << QStringLiteral("AttentionIconPixmap") << QStringLiteral("a(iiay)");
}

// Hosts reject an item whose properties do not have the protocol's D-Bus types.
void TestStatusNotifierItem::propertiesHaveHostTypes() {
    QFETCH(QString, property);
    QFETCH(QString, signature);

    StatusNotifierItem item(itemConnection());
    QImage image(2, 2, QImage::Format_ARGB32);
    image.fill(Qt::white);
    item.setIcon({image});

    const QVariant value = getProperty(item, property);
    QVERIFY2(value.canConvert<QDBusArgument>(), value.typeName());
    QCOMPARE(value.value<QDBusArgument>().currentSignature(), signature);
}

void TestStatusNotifierItem::labelSignalOncePerChange() {
    StatusNotifierItem item(itemConnection());
    SignalRecorder recorder;
    QVERIFY(m_client.connect(item.serviceName(), itemPath, itemInterface,
                             QStringLiteral("XAyatanaNewLabel"), &recorder,
                             SLOT(onLabel(QString, QString))));
    QVERIFY(m_client.connect(item.serviceName(), itemPath, itemInterface,
                             QStringLiteral("NewToolTip"), &recorder, SLOT(onNewToolTip())));
    syncWithBus(m_client);

    const QString first = QStringLiteral("✈️🇯🇵1:02:05");
    const QString second = QStringLiteral("✈️🇯🇵1:02:04");
    item.setLabel(first);
    item.setLabel(first);
    item.setLabel(second);
    item.setLabel(second);
    item.setToolTip(QStringLiteral("Flying to Japan"), QStringLiteral("Lands at 14:05"));
    item.setToolTip(QStringLiteral("Flying to Japan"), QStringLiteral("Lands at 14:05"));
    item.setLabel(QString());

    // Signals arrive in the order sent: once the last is in, any repeat would be in too.
    QTRY_VERIFY(!recorder.labels.isEmpty() && recorder.labels.constLast().at(0).isEmpty());
    QCOMPARE(recorder.labels.size(), 3);
    QCOMPARE(recorder.labels.at(0).at(0), first);
    QCOMPARE(recorder.labels.at(0).at(1), StatusNotifierItem::labelGuideFor(first));
    QCOMPARE(recorder.labels.at(1).at(0), second);
    QCOMPARE(recorder.labels.at(2), QStringList({QString(), QString()}));
    // Only the tooltip's own change is announced: a ticking label must not make panels fetch a
    // tooltip every second.
    QCOMPARE(recorder.newToolTips, 1);
}

void TestStatusNotifierItem::newIconOnlyWhenImagesChange() {
    StatusNotifierItem item(itemConnection());
    SignalRecorder recorder;
    QVERIFY(recordIconsAndLabels(item, recorder));

    QImage bolt(2, 2, QImage::Format_ARGB32);
    bolt.fill(Qt::white);
    QImage globe(2, 2, QImage::Format_ARGB32);
    globe.fill(Qt::black);
    item.setIcon({bolt});
    item.setIcon({bolt.copy()});
    item.setIcon({globe});
    // A marker after the icon changes: once it is in, every earlier signal is too.
    item.setLabel(QStringLiteral("marker"));

    QTRY_COMPARE(recorder.labels.size(), 1);
    QCOMPARE(recorder.newIcons, 2);
}

// The ordinary window has no panel: its tray icon must cost nothing until one asks for it.
void TestStatusNotifierItem::iconSourceDrawnOnlyWhenAPanelReads() {
    StatusNotifierItem item(itemConnection());
    SignalRecorder recorder;
    QVERIFY(recordIconsAndLabels(item, recorder));

    int drawn = 0;
    const auto source = [&drawn](QRgb colour) {
        return [&drawn, colour] {
            ++drawn;
            QImage image(1, 1, QImage::Format_ARGB32);
            image.fill(colour);
            return QList<QImage>{image};
        };
    };
    item.setIconSource(source(qRgba(0x11, 0x22, 0x33, 0x44)));
    item.setIconSource(source(qRgba(0xff, 0, 0, 0xff)));
    item.setLabel(QStringLiteral("marker"));
    QTRY_COMPARE(recorder.labels.size(), 1);
    // Each new source tells the panels, but nothing is drawn until one reads the icon.
    QCOMPARE(recorder.newIcons, 2);
    QCOMPARE(drawn, 0);

    for (int read = 0; read < 2; ++read) {
        const auto pixmaps = qdbus_cast<QList<SniIconPixmap>>(
            getProperty(item, QStringLiteral("IconPixmap")).value<QDBusArgument>());
        QCOMPARE(pixmaps.size(), 1);
        QCOMPARE(pixmaps.at(0).bytes, QByteArray::fromHex("ffff0000"));
    }
    // Drawn once, for the newest source, however often it is read.
    QCOMPARE(drawn, 1);

    // Images set directly replace a source that was never read.
    item.setIconSource(source(qRgba(0, 0, 0xff, 0xff)));
    QImage green(1, 1, QImage::Format_ARGB32);
    green.fill(qRgba(0, 0xff, 0, 0xff));
    item.setIcon({green});
    QCOMPARE(item.iconPixmaps().constFirst().bytes, QByteArray::fromHex("ff00ff00"));
    QCOMPARE(drawn, 1);
}

void TestStatusNotifierItem::clickMethodsEmitWithPoint_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<QPoint>("point");

    QTest::newRow("Activate") << QStringLiteral("Activate") << QPoint(1900, 12);
    QTest::newRow("Activate, left of the screen")
        << QStringLiteral("Activate") << QPoint(-40, 1060);
    QTest::newRow("SecondaryActivate") << QStringLiteral("SecondaryActivate") << QPoint(30, 5);
    QTest::newRow("ContextMenu") << QStringLiteral("ContextMenu") << QPoint(640, 1079);
}

void TestStatusNotifierItem::clickMethodsEmitWithPoint() {
    QFETCH(QString, method);
    QFETCH(QPoint, point);

    StatusNotifierItem item(itemConnection());
    QSignalSpy activated(&item, &StatusNotifierItem::activated);
    QSignalSpy secondary(&item, &StatusNotifierItem::secondaryActivated);
    QSignalSpy context(&item, &StatusNotifierItem::contextMenuRequested);
    QSignalSpy *expected = method == QLatin1String("Activate")            ? &activated
                           : method == QLatin1String("SecondaryActivate") ? &secondary
                                                                          : &context;

    QDBusMessage call = itemCall(item.serviceName(), itemInterface, method);
    call << point.x() << point.y();
    const QDBusMessage reply = callAndWait(m_client, call);
    QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(reply.errorMessage()));

    QCOMPARE(expected->size(), 1);
    QCOMPARE(expected->at(0).at(0).toPoint(), point);
    QCOMPARE(activated.size() + secondary.size() + context.size(), 1);
}

void TestStatusNotifierItem::watcherPresent_data() {
    QTest::addColumn<bool>("watcherRuns");
    QTest::addColumn<bool>("hostRegistered");
    QTest::addColumn<bool>("expected");

    QTest::newRow("no watcher") << false << false << false;
    QTest::newRow("watcher with a host") << true << true << true;
    QTest::newRow("watcher without a host") << true << false << false;
}

void TestStatusNotifierItem::watcherPresent() {
    QFETCH(bool, watcherRuns);
    QFETCH(bool, hostRegistered);
    QFETCH(bool, expected);

    auto watcher = makeWatcher(hostRegistered);
    if (watcherRuns) {
        QVERIFY(watcher->appear());
    }
    QCOMPARE(StatusNotifierItem::watcherPresent(itemConnection()), expected);
}

void TestStatusNotifierItem::labelGuideKeepsWidth() {
    QCOMPARE(StatusNotifierItem::labelGuideFor(QString()), QString());

    // A countdown's guide does not change as it ticks, even across the hour.
    const QStringList ticking{QStringLiteral("🇬🇧1:00:00"), QStringLiteral("🇬🇧59:59"),
                              QStringLiteral("🇬🇧0:00"), QStringLiteral("🌍4:27:10")};
    const QString guide = StatusNotifierItem::labelGuideFor(ticking.constFirst());
    for (const QString &label : ticking) {
        QCOMPARE(StatusNotifierItem::labelGuideFor(label), guide);
        QVERIFY(guide.size() >= label.size());
    }

    const QString longer = QStringLiteral("🇰🇾1234:45:67 and some more text");
    const QString longGuide = StatusNotifierItem::labelGuideFor(longer);
    QVERIFY(longGuide.size() >= longer.size());
    QVERIFY(!longGuide.contains(QRegularExpression(QStringLiteral("[1-9]"))));
}

QTEST_GUILESS_MAIN(TestStatusNotifierItem)
#include "tst_statusnotifieritem.moc"
