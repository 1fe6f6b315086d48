#include "platform/notify/deliverednotifications.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace quillmere;

namespace {

struct Op {
    enum Kind { add, remove, forget, reload } kind;
    uint id = 0;
    QString server;
    NotificationType type = NotificationType::energy;
};

Op adding(uint id, const QString &server, NotificationType type = NotificationType::energy) {
    return {Op::add, id, server, type};
}
Op removing(uint id, const QString &server) {
    return {Op::remove, id, server};
}
Op forgetting(const QString &server) {
    return {Op::forget, 0, server};
}
Op reloading() {
    return {Op::reload, 0, {}};
}

// "id@server:type" for each entry, oldest first.
QStringList describe(const DeliveredNotifications &delivered) {
    QStringList out;
    for (const DeliveredNotification &e : delivered.entries())
        out.append(QString::number(e.id) + QLatin1Char('@') + e.server + QLatin1Char(':') +
                   toString(e.type));
    return out;
}

} // namespace

Q_DECLARE_METATYPE(QList<Op>)

class TestDeliveredNotifications : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void operations_data() {
        QTest::addColumn<QList<Op>>("ops");
        QTest::addColumn<QStringList>("left");
        const QString a = QStringLiteral(":1.7");
        const QString b = QStringLiteral(":1.9");
        QTest::newRow("kept in order")
            << QList<Op>{adding(1, a), adding(2, a, NotificationType::landed)}
            << QStringList{QStringLiteral("1@:1.7:energy"), QStringLiteral("2@:1.7:landed")};
        QTest::newRow("same id replaces")
            << QList<Op>{adding(1, a), adding(1, a, NotificationType::nerve)}
            << QStringList{QStringLiteral("1@:1.7:nerve")};
        QTest::newRow("a new server drops the old one's")
            << QList<Op>{adding(1, a), adding(2, a), adding(1, b)}
            << QStringList{QStringLiteral("1@:1.9:energy")};
        QTest::newRow("closed on its own server only")
            << QList<Op>{adding(1, a), adding(2, a), removing(1, b), removing(2, a)}
            << QStringList{QStringLiteral("1@:1.7:energy")};
        QTest::newRow("server gone")
            << QList<Op>{adding(1, a), adding(2, a), forgetting(a)} << QStringList{};
        QTest::newRow("another server gone") << QList<Op>{adding(1, a), forgetting(b)}
                                             << QStringList{QStringLiteral("1@:1.7:energy")};
        QTest::newRow("bounded, oldest go first")
            << QList<Op>{adding(1, a), adding(2, a), adding(3, a), adding(4, a), adding(5, a)}
            << QStringList{QStringLiteral("3@:1.7:energy"), QStringLiteral("4@:1.7:energy"),
                           QStringLiteral("5@:1.7:energy")};
        QTest::newRow("survives a restart")
            << QList<Op>{adding(1, a, NotificationType::chainExpiring), adding(2, a), reloading()}
            << QStringList{QStringLiteral("1@:1.7:chainExpiring"), QStringLiteral("2@:1.7:energy")};
        QTest::newRow("closed stays closed after a restart")
            << QList<Op>{adding(1, a), adding(2, a), removing(1, a), reloading()}
            << QStringList{QStringLiteral("2@:1.7:energy")};
        QTest::newRow("bound holds after a restart")
            << QList<Op>{adding(1, a), adding(2, a), adding(3, a),
                         adding(4, a), reloading(),  adding(5, a)}
            << QStringList{QStringLiteral("3@:1.7:energy"), QStringLiteral("4@:1.7:energy"),
                           QStringLiteral("5@:1.7:energy")};
    }

    void operations() {
        QFETCH(QList<Op>, ops);
        QFETCH(QStringList, left);
        auto delivered = make();
        for (const Op &op : ops) {
            switch (op.kind) {
            case Op::add:
                delivered->add(
                    {op.id, op.server, op.type, QStringLiteral("t"), QStringLiteral("b")});
                break;
            case Op::remove:
                delivered->remove(op.server, op.id);
                break;
            case Op::forget:
                delivered->forgetServer(op.server);
                break;
            case Op::reload:
                delivered = make();
                QVERIFY(delivered->loadError().isEmpty());
                break;
            }
        }
        QCOMPARE(describe(*delivered), left);
    }

    void findsByServerAndId() {
        auto delivered = make();
        const DeliveredNotification shown{4, QStringLiteral(":1.7"), NotificationType::happy,
                                          QStringLiteral("Happy 100%! 😊"),
                                          QStringLiteral("Happy is now at 5000/5000")};
        delivered->add(shown);
        delivered = make();
        QCOMPARE(delivered->find(QStringLiteral(":1.7"), 4), shown);
        QVERIFY(!delivered->find(QStringLiteral(":1.8"), 4));
        QVERIFY(!delivered->find(QStringLiteral(":1.7"), 5));
    }

    void malformedEntriesAreSkipped() {
        write(R"({"notifications": [
            {"id": 1, "server": ":1.7", "type": "energy", "title": "t", "body": "b"},
            {"id": 0, "server": ":1.7", "type": "energy", "title": "t", "body": "b"},
            {"id": -3, "server": ":1.7", "type": "energy", "title": "t", "body": "b"},
            {"id": 2.5, "server": ":1.7", "type": "energy", "title": "t", "body": "b"},
            {"id": 4294967296, "server": ":1.7", "type": "energy", "title": "t", "body": "b"},
            {"id": "6", "server": ":1.7", "type": "energy", "title": "t", "body": "b"},
            {"id": 7, "server": "", "type": "energy", "title": "t", "body": "b"},
            {"id": 8, "server": ":1.7", "type": "Energy", "title": "t", "body": "b"},
            {"id": 9, "server": ":1.7", "type": "nerve", "body": "b"},
            {"id": 4294967295, "server": ":1.7", "type": "life", "title": "t", "body": "b"}
        ]})");
        auto delivered = make();
        QVERIFY(delivered->loadError().isEmpty());
        QCOMPARE(describe(*delivered), QStringList({QStringLiteral("1@:1.7:energy"),
                                                    QStringLiteral("4294967295@:1.7:life")}));
    }

    void damagedFileStartsEmptyAndIsReplaced() {
        write(R"({"notifications": [ {"id": 1, )");
        auto delivered = make();
        QVERIFY(!delivered->loadError().isEmpty());
        QVERIFY(delivered->entries().isEmpty());
        // What was there is kept before the next save replaces it.
        const QDir folder(m_dir->filePath(QStringLiteral("state")));
        const QStringList copies =
            folder.entryList({QStringLiteral("notifications.json.damaged-*")});
        QCOMPARE(copies.size(), 1);
        QFile copy(folder.filePath(copies.first()));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), QByteArray(R"({"notifications": [ {"id": 1, )"));
        delivered->add({3, QStringLiteral(":1.2"), NotificationType::released, {}, {}});
        delivered = make();
        QVERIFY(delivered->loadError().isEmpty());
        QCOMPARE(describe(*delivered), QStringList{QStringLiteral("3@:1.2:released")});
    }

private:
    QString path() const { return m_dir->filePath(QStringLiteral("state/notifications.json")); }
    std::unique_ptr<DeliveredNotifications> make() {
        return std::make_unique<DeliveredNotifications>(path(), 3);
    }
    void write(const QByteArray &bytes) {
        QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("state"))));
        QFile file(path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    std::unique_ptr<QTemporaryDir> m_dir;
};

QTEST_GUILESS_MAIN(TestDeliveredNotifications)
#include "tst_deliverednotifications.moc"
