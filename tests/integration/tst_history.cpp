// The history as the app keeps it: rows from the replies a polling state object applies, on the
// fake clock, in a real database file.
#include "core/history/history.h"
#include "platform/history/sqlitehistorystore.h"
#include "support/accountreplies.h"
#include "support/appstateharness.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace quillmere;

namespace {

const QString userPath = QStringLiteral("user/");

// The account reply with the strength and cash given.
QByteArray replyWith(qint64 strength, qint64 cash) {
    QJsonObject reply = QJsonDocument::fromJson(accountUserReply(0)).object();
    reply.insert(QStringLiteral("strength"), strength);
    reply.insert(QStringLiteral("money_onhand"), cash);
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

struct HistoryHarness {
    HistoryHarness()
        : store(h.dir.filePath(QStringLiteral("state/history.sqlite"))) {
        h.makeState();
        history = std::make_unique<History>(store, *h.settings, h.clock);
        history->follow(*h.state);
    }
    // One poll answering with these figures.
    bool poll(qint64 strength, qint64 cash = 1000) {
        h.server.setReply(userPath, LoopbackReply::json(replyWith(strength, cash)));
        return h.refresh();
    }

    AppStateHarness h;
    SqliteHistoryStore store;
    std::unique_ptr<History> history;
};

} // namespace

class TestHistory : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aDayOfPollsFillsThePlots();
    void pollsWithinAnHourWriteOneRow();
    void nothingIsWrittenWithHistoryOff();
    void clearingStartsAfresh();
};

void TestHistory::aDayOfPollsFillsThePlots() {
    HistoryHarness x;
    QSignalSpy written(x.history.get(), &History::rowsChanged);
    QVERIFY(!x.history->dailyPoints(history::Measure::totalStats)->size());
    // Every 20 minutes for a day, the strength rising each time.
    const QDateTime start = x.h.clock.now();
    for (int poll = 0; poll <= 72; ++poll) {
        QVERIFY(x.poll(10'000 + 100 * poll, 1000 + poll));
        x.h.clock.advance(20 * 60);
    }
    QCOMPARE(written.size(), 25);
    const auto rows = x.store.rowsSince(start);
    QVERIFY(rows);
    QCOMPARE(rows->size(), 25);
    QCOMPARE(rows->first().time, start);
    QCOMPARE(rows->last().time, start.addDays(1));

    const auto stats = x.history->dailyPoints(history::Measure::totalStats);
    QVERIFY(stats);
    QCOMPARE(stats->size(), 2);
    const auto trend = history::trendOf(*stats);
    QVERIFY(trend);
    QCOMPARE(trend->last.value - trend->first.value, 100 * (72 - 33));
    QCOMPARE(trend->days, 1);
    const auto money = x.history->dailyPoints(history::Measure::cashAndVault);
    QVERIFY(money);
    QCOMPARE(money->last().value - money->first().value, 72 - 33);
}

void TestHistory::pollsWithinAnHourWriteOneRow() {
    HistoryHarness x;
    QVERIFY(x.poll(100));
    x.h.clock.advance(30 * 60);
    QVERIFY(x.poll(200));
    QCOMPARE(x.store.rowsSince(x.h.clock.now().addDays(-1))->size(), 1);
    x.h.clock.advance(30 * 60);
    QVERIFY(x.poll(300));
    const auto rows = x.store.rowsSince(x.h.clock.now().addDays(-1));
    QCOMPARE(rows->size(), 2);
    QCOMPARE(rows->last().strength, 300);
}

void TestHistory::nothingIsWrittenWithHistoryOff() {
    HistoryHarness x;
    x.h.settings->setKeepHistory(false);
    QVERIFY(x.poll(100));
    QVERIFY(!QFileInfo::exists(x.store.filePath()));
    x.h.settings->setKeepHistory(true);
    QVERIFY(x.poll(100));
    QCOMPARE(x.store.rowsSince(x.h.clock.now().addDays(-1))->size(), 1);
}

void TestHistory::clearingStartsAfresh() {
    HistoryHarness x;
    QVERIFY(x.poll(100));
    QSignalSpy changed(x.history.get(), &History::rowsChanged);
    QVERIFY(x.history->clear());
    QCOMPARE(changed.size(), 1);
    QCOMPARE(x.store.rowsSince(x.h.clock.now().addDays(-1))->size(), 0);
    // The hour's row was cleared, so the next poll in the same hour writes one again.
    QVERIFY(x.poll(200));
    QCOMPARE(x.store.rowsSince(x.h.clock.now().addDays(-1))->size(), 1);
}

QTEST_GUILESS_MAIN(TestHistory)
#include "tst_history.moc"
