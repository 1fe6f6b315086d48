// The item catalogue behind the watchlist's search, against a loopback game server: when it is
// asked for, what is cached, and what a failure leaves.
#include "core/model/catalogitem.h"
#include "core/state/itemcatalog.h"
#include "core/state/keyedrequests.h"
#include "support/appstateharness.h"
#include "support/fixtures.h"
#include "support/logcapture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace quillmere;
using namespace Qt::Literals::StringLiterals;
using CatalogStatus = ItemCatalog::Status;

Q_DECLARE_METATYPE(quillmere::LoopbackReply)

namespace {

const QString cataloguePath = u"torn/"_s;

struct CatalogueHarness {
    CatalogueHarness() {
        h.server.setReply(cataloguePath, LoopbackReply::fixture(u"torn-items.json"_s));
        h.makeState();
        keyReady = QTest::qWaitFor([this] { return h.state->hasApiKey(); });
    }
    ItemCatalog &catalog() { return h.parts->catalog; }
    qsizetype asked() const { return h.server.requestsFor(cataloguePath).size(); }
    // Opens the catalogue and waits until a request it sent has been answered.
    bool openAndWait() {
        catalog().open();
        return QTest::qWaitFor([&] { return catalog().status() != CatalogStatus::loading; }, 5000);
    }
    QByteArray cached() const {
        QFile file(h.parts->catalog.cacheFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void writeCache(const QByteArray &bytes) {
        QVERIFY(QDir().mkpath(h.cacheFolder()));
        QFile file(h.parts->catalog.cacheFile());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    AppStateHarness h;
    bool keyReady = false;
};

} // namespace

class TestItemCatalog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void askedOnlyWhenTheAddPanelOpens() {
        CatalogueHarness c;
        QVERIFY(c.keyReady);
        QVERIFY(c.h.refresh());
        QCOMPARE(c.h.session.sentTo(u"/torn/"_s), 0);
        const int before = c.h.state->apiRequestsLastMinute();

        c.catalog().open();
        QCOMPARE(c.catalog().status(), CatalogStatus::loading);
        QVERIFY(c.openAndWait());
        QCOMPARE(c.catalog().status(), CatalogStatus::ready);
        QCOMPARE(c.catalog().size(), 14);
        QCOMPARE(c.asked(), 1);
        const LoopbackRequest request = c.h.server.requestsFor(cataloguePath).first();
        QCOMPARE(request.queryItem(u"selections"_s), u"items"_s);
        QCOMPARE(request.queryItem(u"key"_s), AppStateHarness::testKey());
        // It carries the key, so it counts against the game's limit like every other.
        QCOMPARE(c.h.state->apiRequestsLastMinute(), before + 1);
        QCOMPARE(c.catalog().search(u"xan"_s).first(), (CatalogItem{206, u"Xanax"_s, u"Drug"_s}));
    }

    void theCacheIsPrivateAndHoldsIdsNamesAndTypesOnly() {
        CatalogueHarness c;
        QVERIFY(c.openAndWait());
        const QFileInfo info(c.catalog().cacheFile());
        QCOMPARE(info.absolutePath(), c.h.cacheFolder());
        // Owner, group and others: only the owner may read and write.
        QCOMPARE(info.permissions() & QFileDevice::Permissions(0x0777),
                 QFile::ReadUser | QFile::WriteUser);
        const QByteArray bytes = c.cached();
        const auto cache = decodeCatalogCache(bytes);
        QVERIFY(cache);
        QCOMPARE(cache->items.size(), 14);
        QCOMPARE(cache->fetchedAt, c.h.clock.now());
        for (const char *left :
             {"description", "market_value", "image", "buy_price", "weapon_type", "TESTKEY"})
            QVERIFY2(!bytes.contains(left), left);
    }

    void aCacheFolderLeftOpenIsNarrowed() {
        // Made readable by others by hand or by an older version: the catalogue narrows its
        // folder and what is in it when it starts, as saves no longer narrow a folder.
        AppStateHarness h;
        QVERIFY(QDir().mkpath(h.cacheFolder()));
        const QString old = h.cacheFolder() + u"/item-catalog.json"_s;
        QFile file(old);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{}");
        file.close();
        QVERIFY(QFile::setPermissions(h.cacheFolder(), QFileDevice::Permissions(0x7755)));
        QVERIFY(QFile::setPermissions(old, QFileDevice::Permissions(0x6644)));
        h.makeState();
        QCOMPARE(h.parts->catalog.cacheFile(), old);
        const QFileDevice::Permissions others(0x0077);
        QCOMPARE(QFile::permissions(h.cacheFolder()) & others, QFileDevice::Permissions());
        QCOMPARE(QFile::permissions(old) & others, QFileDevice::Permissions());
    }

    void closingDropsTheEntries() {
        CatalogueHarness c;
        QVERIFY(c.openAndWait());
        c.catalog().close();
        QCOMPARE(c.catalog().status(), CatalogStatus::closed);
        QCOMPARE(c.catalog().size(), 0);
        QVERIFY(c.catalog().search(u"xan"_s).isEmpty());
        // Opened again, the cache serves at once.
        c.catalog().open();
        QCOMPARE(c.catalog().status(), CatalogStatus::ready);
        QCOMPARE(c.catalog().size(), 14);
        QCOMPARE(c.asked(), 1);
    }

    void askedAtMostOnceADay() {
        CatalogueHarness c;
        QVERIFY(c.openAndWait());
        c.catalog().close();
        c.h.clock.advance(23 * 3600 + 3599);
        c.catalog().open();
        c.catalog().close();
        QCOMPARE(c.h.session.sentTo(u"/torn/"_s), 1);
        // A restart within the day reads the time from the cache and asks nothing either.
        c.h.makeState();
        QVERIFY(QTest::qWaitFor([&] { return c.h.state->hasApiKey(); }));
        c.catalog().open();
        QCOMPARE(c.catalog().status(), CatalogStatus::ready);
        c.catalog().close();
        QCOMPARE(c.h.session.sentTo(u"/torn/"_s), 1);

        // A day after the fetch it is asked again, and the old copy serves meanwhile.
        c.h.clock.advance(1);
        QSignalSpy answered(&c.catalog(), &ItemCatalog::changed);
        c.catalog().open();
        QCOMPARE(c.catalog().status(), CatalogStatus::ready);
        QVERIFY(answered.wait(5000));
        QCOMPARE(c.asked(), 2);
        QCOMPARE(decodeCatalogCache(c.cached()).value_or(CatalogCache{}).fetchedAt,
                 c.h.clock.now());
    }

    void failuresSayWhyAndAreRetriedLater_data() {
        QTest::addColumn<LoopbackReply>("reply");
        QTest::addColumn<QString>("problem");
        QTest::newRow("server error")
            << LoopbackReply::json("{}", 500) << u"Item search unavailable: HTTP Error: 500"_s;
        QTest::newRow("game error") << LoopbackReply::fixture(u"error-2-incorrect-key.json"_s)
                                    << u"Item search unavailable: API Error: Incorrect key"_s;
        QTest::newRow("game error echoing the key")
            << LoopbackReply::json(
                   QJsonDocument(
                       QJsonObject{
                           {u"error"_s,
                            QJsonObject{{u"code"_s, 9},
                                        {u"error"_s, u"Bad key "_s + AppStateHarness::testKey()}}}})
                       .toJson())
            << u"Item search unavailable: API Error: Bad key ***"_s;
        QTest::newRow("not JSON") << LoopbackReply::json("<html>busy</html>")
                                  << u"Item search unavailable: Failed to decode item catalogue"_s;
        QTest::newRow("no usable entry")
            << LoopbackReply::json(R"({"items":{"1":{"name":7},"x":{"name":"Hammer"}}})")
            << u"Item search unavailable: Failed to decode item catalogue"_s;
        QTest::newRow("connection dropped")
            << LoopbackReply::withBehaviour(LoopbackReply::Behaviour::CloseImmediately)
            << u"Item search unavailable: Network error"_s;
    }

    void failuresSayWhyAndAreRetriedLater() {
        QFETCH(LoopbackReply, reply);
        QFETCH(QString, problem);
        CatalogueHarness c;
        c.h.server.setReply(cataloguePath, reply);
        LogCapture log;
        QVERIFY(c.openAndWait());
        QCOMPARE(c.catalog().status(), CatalogStatus::failed);
        QCOMPARE(c.catalog().problem(), problem);
        QVERIFY(!QFile::exists(c.catalog().cacheFile()));
        for (const QString &line : log.texts())
            QVERIFY2(!line.contains(u"TESTKEY"_s), qPrintable(line));

        // Opening again at once does not ask again.
        c.catalog().close();
        c.h.clock.advance(299);
        c.catalog().open();
        QCOMPARE(c.catalog().status(), CatalogStatus::failed);
        QCOMPARE(c.catalog().problem(), problem);
        QCOMPARE(c.h.session.sentTo(u"/torn/"_s), 1);
        // Some minutes on it is tried again, and a good reply mends it.
        c.catalog().close();
        c.h.clock.advance(1);
        c.h.server.setReply(cataloguePath, LoopbackReply::fixture(u"torn-items.json"_s));
        QVERIFY(c.openAndWait());
        QCOMPARE(c.catalog().status(), CatalogStatus::ready);
        QVERIFY(c.catalog().problem().isEmpty());
        QCOMPARE(c.h.session.sentTo(u"/torn/"_s), 2);
    }

    void aGarbledCacheIsFetchedAgain() {
        CatalogueHarness c;
        c.writeCache(R"({"format":1,"fetchedAt":17)");
        QVERIFY(c.openAndWait());
        QCOMPARE(c.asked(), 1);
        QCOMPARE(c.catalog().status(), CatalogStatus::ready);
        QVERIFY(decodeCatalogCache(c.cached()));
    }

    void anOldCopyServesWhenTheRefetchFails() {
        CatalogueHarness c;
        c.writeCache(
            encodeCatalogCache({c.h.clock.now().addDays(-3), {{206, u"Xanax"_s, u"Drug"_s}}}));
        c.h.server.setReply(cataloguePath, LoopbackReply::json("{}", 503));
        QSignalSpy answered(&c.catalog(), &ItemCatalog::changed);
        c.catalog().open();
        QCOMPARE(c.catalog().status(), CatalogStatus::ready);
        QVERIFY(answered.wait(5000));
        QCOMPARE(c.asked(), 1);
        QCOMPARE(c.catalog().status(), CatalogStatus::ready);
        QVERIFY(c.catalog().problem().isEmpty());
        QCOMPARE(c.catalog().search(u"206"_s).size(), 1);
    }

    void waitsWhileTheGameAsksUsToSlowDown() {
        CatalogueHarness c;
        c.h.server.setReply(
            u"user/"_s, LoopbackReply::json(R"({"error":{"code":5,"error":"Too many requests"}})"));
        QVERIFY(c.h.refresh());
        QCOMPARE(c.h.parts->requests.slowDownLevel(), 1);
        c.catalog().open();
        QCOMPARE(c.catalog().status(), CatalogStatus::loading);
        QCOMPARE(c.h.session.sentTo(u"/torn/"_s), 0);
        // A good user reply lifts the wait, and the catalogue goes out.
        c.h.parts->requests.resume();
        QVERIFY(
            QTest::qWaitFor([&] { return c.catalog().status() == CatalogStatus::ready; }, 5000));
        QCOMPARE(c.asked(), 1);
    }

    void withoutAKeyNothingIsAsked() {
        AppStateHarness h{QString()};
        h.server.setReply(cataloguePath, LoopbackReply::fixture(u"torn-items.json"_s));
        h.makeState();
        QVERIFY(QTest::qWaitFor([&] { return h.apiKeys->isReady(); }));
        h.parts->catalog.open();
        QCOMPARE(h.parts->catalog.status(), CatalogStatus::failed);
        QCOMPARE(h.parts->catalog.problem(), u"Item search unavailable: API Key required"_s);
        QCOMPARE(h.session.sentTo(u"/torn/"_s), 0);
    }
};

QTEST_GUILESS_MAIN(TestItemCatalog)
#include "tst_itemcatalog.moc"
