// The tray item's context menu as a panel sees it: the com.canonical.dbusmenu object the item
// names in its Menu property, read and clicked over a private bus.
#include "platform/tray/dbusmenutypes.h"
#include "platform/tray/statusnotifieritem.h"
#include "platform/tray/traymenu.h"

#include "support/dbussandbox.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>

#include <memory>

using namespace quillmere;

namespace {

const QString menuInterface = QStringLiteral("com.canonical.dbusmenu");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// Labels in the order shown. The empty string is the separator, which has no label property and so
// reads back as empty text.
const QStringList menuLabels{QStringLiteral("Open Quillmere"),
                             QStringLiteral("Recent Alerts…"),
                             QStringLiteral("Refresh Now"),
                             QStringLiteral("Settings…"),
                             QString(),
                             QStringLiteral("Quit")};

} // namespace

// Qt Test calls init() and cleanup() around each test function and each data row, so every case
// gets its own bus, client and item. Calls go from m_client to the item's connection, so arguments
// and replies really pass through the bus.
class TestTrayMenu : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void itemNamesTheMenuItServes();
    void menuProperties();
    void layout_data();
    void layout();
    void layoutOfUnknownItemFails();
    void groupProperties();
    void singleProperty();
    void clickTriggersItsAction_data();
    void clickTriggersItsAction();
    void otherEventsTriggerNothing_data();
    void otherEventsTriggerNothing();
    void clickOnUnknownItemFails();
    void eventGroup();
    void aboutToShowNeedsNoUpdate();

private:
    // Calls the menu without blocking the event loop it answers from.
    QDBusMessage call(const QString &method, const QVariantList &arguments,
                      const QString &interface = menuInterface) {
        QDBusMessage message = QDBusMessage::createMethodCall(
            m_item->serviceName(), TrayMenu::objectPath(), interface, method);
        message.setArguments(arguments);
        // The wait below is longer than the 5000 ms call timeout, so silence normally comes back
        // as an error message. Error replies are returned as they are, because several tests check
        // the error name.
        QDBusPendingCallWatcher pending(m_client.asyncCall(message, 5000));
        QSignalSpy finished(&pending, &QDBusPendingCallWatcher::finished);
        if (!pending.isFinished())
            finished.wait(6000);
        return pending.reply();
    }
    // Asks for the layout below parent and unpacks it. On an error or a reply without exactly two
    // arguments it returns id -1, which matches no requested parent, and leaves revision
    // untouched, so callers should set it to 0 first.
    DBusMenuLayoutItem getLayout(int parent, int depth, const QStringList &names, uint *revision) {
        const QDBusMessage reply =
            call(QStringLiteral("GetLayout"), {parent, depth, QVariant(names)});
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2)
            return {-1, {}, {}};
        *revision = reply.arguments().at(0).toUInt();
        DBusMenuLayoutItem layout;
        // A structure of our own type arrives as a raw QDBusArgument and has to be read out with
        // its stream operator.
        reply.arguments().at(1).value<QDBusArgument>() >> layout;
        return layout;
    }
    // Event takes id, event name, a variant and an unsigned timestamp, hence the QDBusVariant
    // wrapper and 0u. Other event names can be passed to check that they are ignored.
    QDBusMessage clickEvent(int id, const QString &eventId = QStringLiteral("clicked")) {
        return call(QStringLiteral("Event"),
                    {id, eventId, QVariant::fromValue(QDBusVariant(QVariant(0))), 0u});
    }

    std::unique_ptr<DBusSandbox> m_bus;
    std::unique_ptr<StatusNotifierItem> m_item;
    QString m_clientName;
    // QDBusConnection has no default constructor, so the member starts out unconnected and init()
    // assigns the real connection.
    QDBusConnection m_client = QDBusConnection(QString());
};

// The bus must run before anything connects to it, and the menu types are registered before a call
// carries them. The item is made last, on the sandbox's own connection.
void TestTrayMenu::init() {
    m_bus = std::make_unique<DBusSandbox>();
    QString error;
    QVERIFY2(m_bus->start(&error), qPrintable(error));
    // Qt keeps connections by name and would hand back an existing one for a repeated name, so
    // each case takes a fresh name.
    m_clientName = QStringLiteral("menu-client-") + QUuid::createUuid().toString();
    m_client = QDBusConnection::connectToBus(m_bus->address(), m_clientName);
    QVERIFY(m_client.isConnected());
    registerDBusMenuTypes();
    m_item = std::make_unique<StatusNotifierItem>(m_bus->connection());
}

// Takes things down in reverse: the item leaves while its bus still runs, and the bus stops last.
void TestTrayMenu::cleanup() {
    m_item.reset();
    // Drops our handle first, because Qt keeps a connection open while a QDBusConnection object
    // still refers to it, even after disconnectFromBus().
    m_client = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(m_clientName);
    m_bus.reset();
}

// A host finds the menu through the item's Menu property, so that path has to be the one the menu
// is served at. The request is built by hand because call() addresses the menu object and not the
// item.
void TestTrayMenu::itemNamesTheMenuItServes() {
    QDBusMessage get =
        QDBusMessage::createMethodCall(m_item->serviceName(), QStringLiteral("/StatusNotifierItem"),
                                       propertiesInterface, QStringLiteral("Get"));
    get << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("Menu");
    QDBusPendingCallWatcher pending(m_client.asyncCall(get, 5000));
    QSignalSpy finished(&pending, &QDBusPendingCallWatcher::finished);
    if (!pending.isFinished())
        QVERIFY(finished.wait(6000));
    const QDBusMessage menu = pending.reply();
    QCOMPARE(menu.type(), QDBusMessage::ReplyMessage);
    // Menu has the D-Bus type object path, not string, so it is unwrapped from the variant and
    // cast to QDBusObjectPath.
    const QString path = qvariant_cast<QDBusObjectPath>(
                             menu.arguments().constFirst().value<QDBusVariant>().variant())
                             .path();
    QCOMPARE(path, TrayMenu::objectPath());

    // Hosts check the signatures; the recursive layout is the one that is easy to get wrong.
    const QDBusMessage introspection = call(QStringLiteral("Introspect"), {},
                                            QStringLiteral("org.freedesktop.DBus.Introspectable"));
    QCOMPARE(introspection.type(), QDBusMessage::ReplyMessage);
    const QString xml = introspection.arguments().constFirst().toString();
    QVERIFY2(xml.contains(QStringLiteral("<interface name=\"com.canonical.dbusmenu\">")),
             qPrintable(xml));
    // The first is a layout node: id, properties, children. A D-Bus signature cannot refer to
    // itself, so children are an array of variants, each holding another node. The others are
    // lists of items with properties, of events, and of ids with property names.
    for (const QString &type : {QStringLiteral("(ia{sv}av)"), QStringLiteral("a(ia{sv})"),
                                QStringLiteral("a(isvu)"), QStringLiteral("a(ias)")}) {
        QVERIFY2(xml.contains(QStringLiteral("type=\"%1\"").arg(type)), qPrintable(type));
    }
}

// Reads the menu's own properties in one call. For IconThemePath it is enough that the property
// exists; its value is not checked.
void TestTrayMenu::menuProperties() {
    const QDBusMessage reply = call(QStringLiteral("GetAll"), {menuInterface}, propertiesInterface);
    QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
    const auto all = qdbus_cast<QVariantMap>(reply.arguments().constFirst());
    QCOMPARE(all.value(QStringLiteral("Version")).toUInt(), 3u);
    QCOMPARE(all.value(QStringLiteral("Status")).toString(), QStringLiteral("normal"));
    QCOMPARE(all.value(QStringLiteral("TextDirection")).toString(), QStringLiteral("ltr"));
    QVERIFY(all.contains(QStringLiteral("IconThemePath")));
}

// Parent 0 is the menu itself. Depth -1 means no limit, 0 the item alone and 1 its direct
// children, and an empty list of names asks for all properties. As the menu is flat, "whole menu"
// and "one level" expect the same result.
void TestTrayMenu::layout_data() {
    QTest::addColumn<int>("parent");
    QTest::addColumn<int>("depth");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("childLabels");
    QTest::addColumn<QStringList>("childKeys"); // property names of the first child

    const QStringList all{QStringLiteral("enabled"), QStringLiteral("label"),
                          QStringLiteral("visible")};
    QTest::newRow("whole menu") << 0 << -1 << QStringList() << menuLabels << all;
    QTest::newRow("one level") << 0 << 1 << QStringList() << menuLabels << all;
    QTest::newRow("menu alone") << 0 << 0 << QStringList() << QStringList() << QStringList();
    QTest::newRow("labels only") << 0 << -1 << QStringList{QStringLiteral("label")} << menuLabels
                                 << QStringList{QStringLiteral("label")};
    QTest::newRow("one entry") << 2 << -1 << QStringList() << QStringList() << QStringList();
}

// Checks the node asked for, then its children. Rows without child labels expect no children and
// skip the checks on ids and keys.
void TestTrayMenu::layout() {
    QFETCH(int, parent);
    QFETCH(int, depth);
    QFETCH(QStringList, names);
    QFETCH(QStringList, childLabels);
    QFETCH(QStringList, childKeys);

    uint revision = 0;
    const DBusMenuLayoutItem layout = getLayout(parent, depth, names, &revision);
    QCOMPARE(layout.id, parent);
    // revision started at 0, so this also fails if the call never filled it in.
    QVERIFY(revision > 0);
    // Checked only without a name filter: the "labels only" row asks for label alone, so
    // children-display would be left out.
    if (parent == 0 && names.isEmpty())
        QCOMPARE(layout.properties.value(QStringLiteral("children-display")).toString(),
                 QStringLiteral("submenu"));
    if (parent == 2)
        QCOMPARE(layout.properties.value(QStringLiteral("label")).toString(),
                 QStringLiteral("Refresh Now"));

    QStringList labels;
    QList<int> ids;
    for (const DBusMenuLayoutItem &child : layout.children) {
        labels.append(child.properties.value(QStringLiteral("label")).toString());
        ids.append(child.id);
        QVERIFY(child.children.isEmpty());
    }
    QCOMPARE(labels, childLabels);
    if (!childLabels.isEmpty()) {
        // Ids stay with their entries and are not positions: Recent Alerts is second with id 6,
        // and the separator has id 4.
        QCOMPARE(ids, QList<int>({1, 6, 2, 3, 4, 5}));
        QStringList keys = layout.children.constFirst().properties.keys();
        keys.sort();
        QCOMPARE(keys, childKeys);
        // The separator sits at index 4, fifth in the menu. Its type property is absent when only
        // labels were asked for.
        if (names.isEmpty())
            QCOMPARE(layout.children.at(4).properties.value(QStringLiteral("type")).toString(),
                     QStringLiteral("separator"));
    }
}

// An id that is not in the menu must give an error, so that a host does not take it for an entry
// without children.
void TestTrayMenu::layoutOfUnknownItemFails() {
    const QDBusMessage reply = call(QStringLiteral("GetLayout"), {99, -1, QStringList()});
    QCOMPARE(reply.type(), QDBusMessage::ErrorMessage);
    QCOMPARE(reply.errorName(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
}

// Answers follow the order of the request, 3 before 1, and the unknown 99 is left out without
// failing the call. The whole map is compared for id 3, to show that a filter on label lets
// nothing else through.
void TestTrayMenu::groupProperties() {
    const QDBusMessage reply =
        call(QStringLiteral("GetGroupProperties"),
             {QVariant::fromValue(QList<int>{3, 99, 1}), QStringList{QStringLiteral("label")}});
    QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
    const auto items = qdbus_cast<QList<DBusMenuItem>>(reply.arguments().constFirst());
    QCOMPARE(items.size(), 2);
    QCOMPARE(items.at(0).id, 3);
    QCOMPARE(items.at(0).properties,
             QVariantMap({{QStringLiteral("label"), QStringLiteral("Settings…")}}));
    QCOMPARE(items.at(1).id, 1);
    QCOMPARE(items.at(1).properties.value(QStringLiteral("label")).toString(),
             QStringLiteral("Open Quillmere"));
}

// Asks the same entry, Quit with id 5, for a property it has and one it lacks. The missing one has
// to be an error and not an empty value.
void TestTrayMenu::singleProperty() {
    const QDBusMessage quit = call(QStringLiteral("GetProperty"), {5, QStringLiteral("label")});
    QCOMPARE(quit.type(), QDBusMessage::ReplyMessage);
    QCOMPARE(quit.arguments().constFirst().value<QDBusVariant>().variant().toString(),
             QStringLiteral("Quit"));
    const QDBusMessage missing =
        call(QStringLiteral("GetProperty"), {5, QStringLiteral("icon-name")});
    QCOMPARE(missing.type(), QDBusMessage::ErrorMessage);
}

// The ids match the order checked in layout(), and the separator, id 4, has no action to test.
void TestTrayMenu::clickTriggersItsAction_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<TrayMenu::Action>("action");
    QTest::newRow("Open Quillmere") << 1 << TrayMenu::Action::openPanel;
    QTest::newRow("Recent Alerts…") << 6 << TrayMenu::Action::recentAlerts;
    QTest::newRow("Refresh Now") << 2 << TrayMenu::Action::refreshNow;
    QTest::newRow("Settings…") << 3 << TrayMenu::Action::openSettings;
    QTest::newRow("Quit") << 5 << TrayMenu::Action::quit;
}

void TestTrayMenu::clickTriggersItsAction() {
    QFETCH(int, id);
    QFETCH(TrayMenu::Action, action);
    // The spy is connected before the click is sent, so a signal that comes before the reply is
    // counted too.
    QSignalSpy triggered(m_item->menu(), &TrayMenu::triggered);

    const QDBusMessage reply = clickEvent(id);
    QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(reply.errorMessage()));
    // The reply does not promise that the action has already been triggered, so the count is
    // polled.
    QTRY_COMPARE(triggered.size(), 1);
    QCOMPARE(triggered.at(0).at(0).value<TrayMenu::Action>(), action);
}

// Ids that exist but must not act: an entry that is merely hovered, the menu itself, and the
// separator even when clicked.
void TestTrayMenu::otherEventsTriggerNothing_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("eventId");
    QTest::newRow("hovered") << 2 << QStringLiteral("hovered");
    QTest::newRow("menu opened") << 0 << QStringLiteral("opened");
    QTest::newRow("menu clicked") << 0 << QStringLiteral("clicked");
    QTest::newRow("separator clicked") << 4 << QStringLiteral("clicked");
}

void TestTrayMenu::otherEventsTriggerNothing() {
    QFETCH(int, id);
    QFETCH(QString, eventId);
    QSignalSpy triggered(m_item->menu(), &TrayMenu::triggered);

    // The event is accepted with a normal reply, because the id is known; an unknown id gives an
    // error instead, as the next test shows.
    QCOMPARE(clickEvent(id, eventId).type(), QDBusMessage::ReplyMessage);
    // A real click afterwards: once its action is in, anything the first event set off would
    // have arrived before it.
    QCOMPARE(clickEvent(5).type(), QDBusMessage::ReplyMessage);
    QTRY_VERIFY(!triggered.isEmpty());
    QCOMPARE(triggered.size(), 1);
    QCOMPARE(triggered.at(0).at(0).value<TrayMenu::Action>(), TrayMenu::Action::quit);
}

void TestTrayMenu::clickOnUnknownItemFails() {
    const QDBusMessage reply = clickEvent(42);
    QCOMPARE(reply.type(), QDBusMessage::ErrorMessage);
    QCOMPARE(reply.errorName(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
}

// A group mixes three cases: 2 is clicked and acts, 77 does not exist and is listed in the reply,
// and 3 is only hovered, so it neither acts nor counts as an error.
void TestTrayMenu::eventGroup() {
    QSignalSpy triggered(m_item->menu(), &TrayMenu::triggered);
    const auto event = [](int id, const QString &name) {
        return DBusMenuEvent{id, name, QDBusVariant(QVariant(0)), 0};
    };
    const QList<DBusMenuEvent> events{event(2, QStringLiteral("clicked")),
                                      event(77, QStringLiteral("clicked")),
                                      event(3, QStringLiteral("hovered"))};
    const QDBusMessage reply = call(QStringLiteral("EventGroup"), {QVariant::fromValue(events)});
    QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(reply.errorMessage()));
    // The reply lists just the unknown ids. One bad id does not stop the others, so the click on 2
    // still triggers refreshNow.
    QCOMPARE(qdbus_cast<QList<int>>(reply.arguments().constFirst()), QList<int>{77});
    QTRY_COMPARE(triggered.size(), 1);
    QCOMPARE(triggered.at(0).at(0).value<TrayMenu::Action>(), TrayMenu::Action::refreshNow);

    // When none of the ids in the group is known, the call fails as a whole and returns no list.
    const QDBusMessage none =
        call(QStringLiteral("EventGroup"),
             {QVariant::fromValue(QList<DBusMenuEvent>{event(77, QStringLiteral("clicked"))})});
    QCOMPARE(none.type(), QDBusMessage::ErrorMessage);
}

// A host asks this before it opens the menu. False tells it that the layout it already has is
// still good, so it need not fetch it again.
void TestTrayMenu::aboutToShowNeedsNoUpdate() {
    const QDBusMessage reply = call(QStringLiteral("AboutToShow"), {0});
    QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
    QCOMPARE(reply.arguments().constFirst().toBool(), false);

    const QDBusMessage group =
        call(QStringLiteral("AboutToShowGroup"), {QVariant::fromValue(QList<int>{0, 1, 99})});
    QCOMPARE(group.type(), QDBusMessage::ReplyMessage);
    QCOMPARE(group.arguments().size(), 2);
    // The first list holds ids that need a new layout, the second ids that were not found. 0 and 1
    // exist and are up to date, so they appear in neither.
    QCOMPARE(qdbus_cast<QList<int>>(group.arguments().at(0)), QList<int>());
    QCOMPARE(qdbus_cast<QList<int>>(group.arguments().at(1)), QList<int>{99});
}

// The menu here is a D-Bus object and no widget is shown, so an application without a GUI is
// enough. It still provides the event loop that both ends of each call depend on.
QTEST_GUILESS_MAIN(TestTrayMenu)
#include "tst_traymenu.moc"
