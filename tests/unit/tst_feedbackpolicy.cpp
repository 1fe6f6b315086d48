#include "core/state/feedbackpolicy.h"

#include <QTest>
#include <QUrlQuery>

#include <limits>

using namespace quillmere;

Q_DECLARE_METATYPE(std::optional<quillmere::AppFeedbackState>)

namespace {

const QDateTime firstLaunch(QDate(2024, 1, 1), QTime(12, 0), Qt::UTC);

constexpr qint64 minute = 60 * 1000;
constexpr qint64 hour = 60 * minute;
constexpr qint64 day = 24 * hour;

// A record first launched at `firstLaunch`, optionally dismissed `dismissedAt` ms after it.
std::optional<AppFeedbackState> record(qint64 dismissCount, std::optional<qint64> dismissedAt = {},
                                       bool responded = false) {
    AppFeedbackState state{firstLaunch, responded, dismissCount, std::nullopt};
    if (dismissedAt)
        state.lastDismissedDate = firstLaunch.addMSecs(*dismissedAt);
    return state;
}

} // namespace

class TestFeedbackPolicy final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void promptDue_data();
    void promptDue();
    void threadURL_data();
    void threadURL();
    void mailURL();
};

void TestFeedbackPolicy::promptDue_data() {
    QTest::addColumn<std::optional<AppFeedbackState>>("state");
    QTest::addColumn<qint64>("elapsed"); // ms since the first launch
    QTest::addColumn<bool>("due");

    QTest::newRow("no record") << std::optional<AppFeedbackState>() << 365 * day << false;

    QTest::newRow("fresh, 59 minutes") << record(0) << 59 * minute << false;
    QTest::newRow("fresh, just short of an hour") << record(0) << hour - 1 << false;
    QTest::newRow("fresh, one hour") << record(0) << hour << true;
    QTest::newRow("fresh, a week") << record(0) << 7 * day << true;

    QTest::newRow("answered") << record(0, {}, true) << 365 * day << false;
    QTest::newRow("answered after a dismissal") << record(1, 2 * hour, true) << 365 * day << false;

    QTest::newRow("dismissed three times") << record(3, 40 * day) << 365 * day << false;
    QTest::newRow("dismissed three times, long ago") << record(3, 1 * day) << 900 * day << false;
    QTest::newRow("negative count") << record(-1) << 365 * day << false;
    QTest::newRow("largest count")
        << record(std::numeric_limits<qint64>::max()) << 365 * day << false;

    QTest::newRow("once, 6 days") << record(1, 2 * hour) << 6 * day << false;
    QTest::newRow("once, 7 days") << record(1, 2 * hour) << 7 * day << true;
    QTest::newRow("twice, 29 days") << record(2, 8 * day) << 29 * day << false;
    QTest::newRow("twice, 30 days") << record(2, 8 * day) << 30 * day << true;

    // Thresholds count from the first launch: a day-10 dismissal is followed by a new question
    // as soon as the five quiet minutes are over.
    QTest::newRow("dismissed 4 minutes ago")
        << record(1, 10 * day) << 10 * day + 4 * minute << false;
    QTest::newRow("dismissed just under 5 minutes ago")
        << record(1, 10 * day) << 10 * day + 5 * minute - 1 << false;
    QTest::newRow("dismissed 5 minutes ago")
        << record(1, 10 * day) << 10 * day + 5 * minute << true;
    QTest::newRow("quiet period over, threshold not reached")
        << record(2, 8 * day) << 9 * day << false;
}

void TestFeedbackPolicy::promptDue() {
    QFETCH(std::optional<AppFeedbackState>, state);
    QFETCH(qint64, elapsed);
    QFETCH(bool, due);
    QCOMPARE(isFeedbackPromptDue(state, firstLaunch.addMSecs(elapsed)), due);
}

void TestFeedbackPolicy::threadURL_data() {
    QTest::addColumn<QUrl>("base");
    QTest::addColumn<QString>("root");

    QTest::newRow("game site") << QUrl(QStringLiteral("https://www.torn.com/"))
                               << QStringLiteral("https://www.torn.com/");
    QTest::newRow("loopback with a path") << QUrl(QStringLiteral("http://127.0.0.1:8080/site/"))
                                          << QStringLiteral("http://127.0.0.1:8080/site/");
}

void TestFeedbackPolicy::threadURL() {
    QFETCH(QUrl, base);
    QFETCH(QString, root);

    const QUrl url = feedbackThreadURL(TornSite(base));
    QVERIFY(url.isValid());
    QCOMPARE(url.toString(), root + QLatin1String("forums.php#/p=threads&f=67&t=") +
                                 QString::number(feedbackThreadId));
    QCOMPARE(url.fragment(),
             QLatin1String("/p=threads&f=67&t=") + QString::number(feedbackThreadId));
}

void TestFeedbackPolicy::mailURL() {
    const QUrl url = feedbackMailURL();
    QVERIFY(url.isValid());
    QCOMPARE(url.toString(QUrl::FullyEncoded), QLatin1String("mailto:") +
                                                   QLatin1String(feedbackMailAddress) +
                                                   QLatin1String("?subject=Quillmere%20Feedback"));
    QCOMPARE(url.scheme(), QStringLiteral("mailto"));
    QCOMPARE(url.path(), QLatin1String(feedbackMailAddress));
    QCOMPARE(QUrlQuery(url).queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
             QStringLiteral("Quillmere Feedback"));
}

QTEST_GUILESS_MAIN(TestFeedbackPolicy)
#include "tst_feedbackpolicy.moc"
