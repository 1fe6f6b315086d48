#include "core/state/recentalerts.h"
#include "support/childprocess.h"
#include "support/fakeclock.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace quillmere;

namespace {

const QUrl energyPage(QStringLiteral("https://www.torn.com/gym.php"));

QByteArray readFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

QStringList titles(const RecentAlerts &recent) {
    QStringList out;
    for (const RecentAlert &alert : recent.entries())
        out.append(alert.title);
    return out;
}

QJsonObject storedEntry(const QString &title, const QString &type, const QString &page,
                        const QString &at) {
    return {{QStringLiteral("title"), title},
            {QStringLiteral("body"), QStringLiteral("body")},
            {QStringLiteral("type"), type},
            {QStringLiteral("page"), page},
            {QStringLiteral("at"), at}};
}

} // namespace

class TestRecentAlerts final : public QObject {
    Q_OBJECT

    std::optional<QTemporaryDir> m_dir;
    FakeClock m_clock;

    QString path() const { return m_dir->filePath(QStringLiteral("state/recent-alerts.json")); }

private Q_SLOTS:
    void init() {
        m_dir.emplace();
        QVERIFY(m_dir->isValid());
        m_clock = FakeClock();
    }

    void survivesARestartNewestFirst() {
        {
            RecentAlerts recent(m_clock, path());
            QSignalSpy changed(&recent, &RecentAlerts::changed);
            recent.record(QStringLiteral("Energy 100%! ⚡️"),
                          QStringLiteral("Your energy is full"), NotificationType::energy,
                          energyPage);
            m_clock.advance(90);
            recent.record(QStringLiteral("Price Alert: Xanax"), QStringLiteral("$830,000"),
                          NotificationType::priceAlert,
                          QUrl(QStringLiteral("https://www.torn.com/page.php?sid=ItemMarket#/"
                                              "market/view=search&itemID=206")));
            QCOMPARE(changed.size(), 2);
        }
        QCOMPARE(QFile::permissions(path()),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);

        RecentAlerts again(m_clock, path());
        QVERIFY(again.loadError().isEmpty());
        QCOMPARE(again.entries().size(), 2);
        const RecentAlert newest = again.entries().at(0);
        QCOMPARE(newest.title, QStringLiteral("Price Alert: Xanax"));
        QCOMPARE(toString(newest.type), toString(NotificationType::priceAlert));
        QCOMPARE(newest.page.query(), QStringLiteral("sid=ItemMarket"));
        QCOMPARE(newest.page.fragment(), QStringLiteral("/market/view=search&itemID=206"));
        QCOMPARE(newest.at, m_clock.now());
        const RecentAlert oldest = again.entries().at(1);
        QCOMPARE(oldest,
                 (RecentAlert{QStringLiteral("Energy 100%! ⚡️"),
                              QStringLiteral("Your energy is full"), NotificationType::energy,
                              energyPage, m_clock.now().addSecs(-90)}));
    }

    void boundedToTheLastFifty() {
        {
            RecentAlerts recent(m_clock, path());
            for (int n = 1; n <= 53; ++n) {
                recent.record(QStringLiteral("Alert %1").arg(n), QString(),
                              NotificationType::landed, QUrl());
                m_clock.advance(1);
            }
            QCOMPARE(recent.entries().size(), 50);
            QCOMPARE(recent.entries().first().title, QStringLiteral("Alert 53"));
            QCOMPARE(recent.entries().last().title, QStringLiteral("Alert 4"));
        }
        const QJsonArray stored =
            QJsonDocument::fromJson(readFile(path())).object()[QStringLiteral("alerts")].toArray();
        QCOMPARE(stored.size(), 50);
        RecentAlerts again(m_clock, path());
        QCOMPARE(again.entries().size(), 50);
        QCOMPARE(again.entries().first().title, QStringLiteral("Alert 53"));
    }

    // A longer or shuffled file (edited by hand, or kept by a build with a larger list) is read
    // into order and cut to what is kept.
    void longerFileIsSortedAndCut() {
        QJsonArray list;
        for (int n = 0; n < 60; ++n) {
            // Every seventh minute out of order.
            const int minute = (n * 7) % 60;
            list.append(storedEntry(
                QStringLiteral("m%1").arg(minute), QStringLiteral("landed"), QString(),
                QStringLiteral("2026-12-20T10:%1:00Z").arg(minute, 2, 10, QLatin1Char('0'))));
        }
        QDir().mkpath(QFileInfo(path()).absolutePath());
        writeFile(path(), QJsonDocument(QJsonObject{{QStringLiteral("alerts"), list}}).toJson());
        RecentAlerts recent(m_clock, path(), 5);
        QCOMPARE(titles(recent),
                 (QStringList{QStringLiteral("m59"), QStringLiteral("m58"), QStringLiteral("m57"),
                              QStringLiteral("m56"), QStringLiteral("m55")}));
    }

    void garbledFileIsKeptAside_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("cut short") << QByteArray("{\"alerts\": [{\"title\": \"Ener");
        QTest::newRow("a bare list") << QByteArray("[]");
        QTest::newRow("no list inside") << QByteArray("{\"alerts\": {}}");
        QTest::newRow("binary") << QByteArray("\x00\x01\xff garbage", 12);
    }
    void garbledFileIsKeptAside() {
        QFETCH(QByteArray, bytes);
        QDir().mkpath(QFileInfo(path()).absolutePath());
        writeFile(path(), bytes);
        RecentAlerts recent(m_clock, path());
        QVERIFY(!recent.loadError().isEmpty());
        QVERIFY(recent.entries().isEmpty());
        const QStringList copies = QFileInfo(path()).absoluteDir().entryList(
            {QStringLiteral("recent-alerts.json.damaged-*")}, QDir::Files);
        QCOMPARE(copies.size(), 1);
        QCOMPARE(readFile(QFileInfo(path()).absoluteDir().filePath(copies.first())), bytes);
        // Recording goes on into a good file.
        recent.record(QStringLiteral("Landed in Japan"), QString(), NotificationType::landed,
                      QUrl());
        RecentAlerts again(m_clock, path());
        QVERIFY(again.loadError().isEmpty());
        QCOMPARE(titles(again), QStringList{QStringLiteral("Landed in Japan")});
    }

    void entriesThatDoNotReadAreSkipped_data() {
        QTest::addColumn<QJsonObject>("entry");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QUrl>("page");
        const QString at = QStringLiteral("2026-12-20T10:00:00Z");
        const QString page = QStringLiteral("https://www.torn.com/index.php");
        QTest::newRow("good") << storedEntry(QStringLiteral("t"), QStringLiteral("energy"), page,
                                             at)
                              << true << QUrl(page);
        QTest::newRow("unknown kind")
            << storedEntry(QStringLiteral("t"), QStringLiteral("Energy"), page, at) << false
            << QUrl();
        QTest::newRow("bad moment") << storedEntry(QStringLiteral("t"), QStringLiteral("energy"),
                                                   page, QStringLiteral("yesterday"))
                                    << false << QUrl();
        QTest::newRow("title not text")
            << QJsonObject{{QStringLiteral("title"), 5},
                           {QStringLiteral("body"), QString()},
                           {QStringLiteral("type"), QStringLiteral("energy")},
                           {QStringLiteral("at"), at}}
            << false << QUrl();
        // A click hands the page to a browser: only web addresses are taken from the file.
        QTest::newRow("script page") << storedEntry(QStringLiteral("t"), QStringLiteral("energy"),
                                                    QStringLiteral("javascript:alert(1)"), at)
                                     << true << QUrl();
        QTest::newRow("local file page")
            << storedEntry(QStringLiteral("t"), QStringLiteral("energy"),
                           QStringLiteral("file:///etc/passwd"), at)
            << true << QUrl();
        QTest::newRow("option-like page")
            << storedEntry(QStringLiteral("t"), QStringLiteral("energy"),
                           QStringLiteral("--new-window"), at)
            << true << QUrl();
        QTest::newRow("no page") << QJsonObject{{QStringLiteral("title"), QStringLiteral("t")},
                                                {QStringLiteral("body"), QString()},
                                                {QStringLiteral("type"), QStringLiteral("landed")},
                                                {QStringLiteral("at"), at}}
                                 << true << QUrl();
    }
    void entriesThatDoNotReadAreSkipped() {
        QFETCH(QJsonObject, entry);
        QFETCH(bool, kept);
        QFETCH(QUrl, page);
        const QJsonObject good = storedEntry(QStringLiteral("good"), QStringLiteral("landed"),
                                             QString(), QStringLiteral("2026-12-20T09:00:00Z"));
        QString error;
        const auto read = recentAlertsFromJson(
            QJsonDocument(QJsonObject{{QStringLiteral("alerts"), QJsonArray{entry, good}}})
                .toJson(),
            &error);
        QVERIFY(read);
        QVERIFY(error.isEmpty());
        QCOMPARE(read->size(), kept ? 2 : 1);
        QCOMPARE(read->last().title, QStringLiteral("good"));
        if (kept)
            QCOMPARE(read->first().page, page);
    }

    void clearEmptiesTheListForGood() {
        {
            RecentAlerts recent(m_clock, path());
            recent.record(QStringLiteral("Landed in Japan"), QString(), NotificationType::landed,
                          QUrl());
            QSignalSpy changed(&recent, &RecentAlerts::changed);
            recent.clear();
            QCOMPARE(changed.size(), 1);
            QVERIFY(recent.entries().isEmpty());
        }
        RecentAlerts again(m_clock, path());
        QVERIFY(again.loadError().isEmpty());
        QVERIFY(again.entries().isEmpty());
    }

    // The list goes on in memory; the file keeps what it last held whole.
    void fullDiskKeepsTheOldFile() {
        {
            RecentAlerts recent(m_clock, path());
            recent.record(QStringLiteral("Landed in Japan"), QString(), NotificationType::landed,
                          QUrl());
        }
        const QByteArray before = readFile(path());
        QVERIFY(!before.isEmpty());
        const auto outcome = withFileSizeLimit(qsizetype(before.size()) + 64, [&] {
            RecentAlerts recent(m_clock, path());
            recent.record(QStringLiteral("Energy 100%! ⚡️"), QString(4096, QLatin1Char('x')),
                          NotificationType::energy, energyPage);
            return QStringLiteral("%1 %2")
                .arg(recent.entries().size())
                .arg(recent.saveError().isEmpty() ? QStringLiteral("saved")
                                                  : QStringLiteral("failed"))
                .toUtf8();
        });
        QCOMPARE(outcome, std::optional(QByteArray("2 failed")));
        QCOMPARE(readFile(path()), before);
        QCOMPARE(QFileInfo(path()).absoluteDir().entryList(QDir::Files),
                 QStringList{QStringLiteral("recent-alerts.json")});
    }

    void timeAgo_data() {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("expected");
        QTest::newRow("now") << qint64(0) << QStringLiteral("just now");
        QTest::newRow("59 s") << qint64(59) << QStringLiteral("just now");
        QTest::newRow("a minute") << qint64(60) << QStringLiteral("1m ago");
        QTest::newRow("5m 59s") << qint64(359) << QStringLiteral("5m ago");
        QTest::newRow("59 min") << qint64(3599) << QStringLiteral("59m ago");
        QTest::newRow("an hour") << qint64(3600) << QStringLiteral("1h ago");
        QTest::newRow("23 h") << qint64(86399) << QStringLiteral("23h ago");
        QTest::newRow("two days") << qint64(2 * 86400 + 5) << QStringLiteral("2d ago");
        QTest::newRow("clock set back") << qint64(-600) << QStringLiteral("just now");
    }
    void timeAgo() {
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, expected);
        const QDateTime now = m_clock.now();
        QCOMPARE(timeAgoText(now.addSecs(-secondsAgo), now), expected);
    }

    void lastAlertLineNamesTheNewest() {
        RecentAlerts recent(m_clock, path());
        QCOMPARE(lastAlertLine(recent.entries(), m_clock.now()), QString());
        recent.record(QStringLiteral("Landed in Japan"), QString(), NotificationType::landed,
                      QUrl());
        m_clock.advance(60);
        recent.record(QStringLiteral("Energy 100%! ⚡️"), QString(), NotificationType::energy,
                      energyPage);
        m_clock.advance(5 * 60 + 10);
        QCOMPARE(lastAlertLine(recent.entries(), m_clock.now()),
                 QStringLiteral("Last alert: Energy 100%! ⚡️, 5m ago"));
    }
};

QTEST_GUILESS_MAIN(TestRecentAlerts)
#include "tst_recentalerts.moc"
