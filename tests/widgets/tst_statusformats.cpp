#include "core/state/menubarlabel.h"
#include "ui/widgets/chainview.h"
#include "ui/widgets/clampedlabel.h"
#include "ui/widgets/cooldownitem.h"
#include "ui/widgets/eventsview.h"
#include "ui/widgets/flyingstatusview.h"
#include "ui/widgets/livecooldownitem.h"
#include "ui/widgets/progressbarview.h"
#include "ui/widgets/statusbadgesview.h"

#include <QFontMetrics>
#include <QImage>
#include <QTest>
#include <QTimeZone>

#include <limits>

using namespace quillmere;

Q_DECLARE_METATYPE(quillmere::NamedColor)

namespace {

const QDateTime poll(QDate(2024, 1, 1), QTime(12, 0), QTimeZone::utc());

} // namespace

// The time texts, ages, fill widths and progress rules of the Status and Travel tabs. Each
// countdown has its own text rule; the tables keep them from drifting into one another.
class TestStatusFormats : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cooldownTime_data();
    void cooldownTime();
    void chainTime_data();
    void chainTime();
    void chainColour_data();
    void chainColour();
    void badgeTime_data();
    void badgeTime();
    void flightTime_data();
    void flightTime();
    void timeAgo_data();
    void timeAgo();

    void barFill_data();
    void barFill();
    void timeToFull_data();
    void timeToFull();
    void liveCooldownRemaining_data();
    void liveCooldownRemaining();
    void flightProgress_data();
    void flightProgress();
    void landsAt();

    void eventTextClampsToTwoLines();
    void eventLinesReadLeftToRight_data();
    void eventLinesReadLeftToRight();
};

void TestStatusFormats::cooldownTime_data() {
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero is ready") << qint64(0) << "Ready";
    QTest::newRow("negative is ready") << qint64(-30) << "Ready";
    QTest::newRow("one second") << qint64(1) << "0:01";
    QTest::newRow("125") << qint64(125) << "2:05";
    QTest::newRow("3599") << qint64(3599) << "59:59";
    QTest::newRow("3600 gains hours") << qint64(3600) << "1:00:00";
    QTest::newRow("7384") << qint64(7384) << "2:03:04";
    QTest::newRow("hours not wrapped at a day") << qint64(90000) << "25:00:00";
}

void TestStatusFormats::cooldownTime() {
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    QCOMPARE(CooldownItem::formatTime(seconds), text);
}

void TestStatusFormats::chainTime_data() {
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("broken") << qint64(0) << "0:00";
    QTest::newRow("negative reads as broken") << qint64(-5) << "0:00";
    QTest::newRow("59") << qint64(59) << "0:59";
    QTest::newRow("60") << qint64(60) << "1:00";
    QTest::newRow("180") << qint64(180) << "3:00";
    QTest::newRow("minutes are not folded into hours") << qint64(4000) << "66:40";
}

void TestStatusFormats::chainTime() {
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    QCOMPARE(ChainView::formatTime(seconds), text);
}

void TestStatusFormats::chainColour_data() {
    QTest::addColumn<qint64>("remaining");
    QTest::addColumn<NamedColor>("color");
    QTest::newRow("0 red") << qint64(0) << NamedColor::red;
    QTest::newRow("59 red") << qint64(59) << NamedColor::red;
    QTest::newRow("60 orange") << qint64(60) << NamedColor::orange;
    QTest::newRow("179 orange") << qint64(179) << NamedColor::orange;
    QTest::newRow("180 green") << qint64(180) << NamedColor::green;
    QTest::newRow("negative red") << qint64(-1) << NamedColor::red;
}

void TestStatusFormats::chainColour() {
    QFETCH(qint64, remaining);
    QFETCH(NamedColor, color);
    QCOMPARE(ChainView::colorFor(remaining), color);
}

void TestStatusFormats::badgeTime_data() {
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << "0:00";
    QTest::newRow("negative") << qint64(-10) << "0:00";
    QTest::newRow("59") << qint64(59) << "0:59";
    QTest::newRow("3599") << qint64(3599) << "59:59";
    QTest::newRow("3600") << qint64(3600) << "1:00:00";
    QTest::newRow("2h 3m 4s") << qint64(7384) << "2:03:04";
}

void TestStatusFormats::badgeTime() {
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    QCOMPARE(StatusBadgesView::formatTime(seconds), text);
}

void TestStatusFormats::flightTime_data() {
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("landed") << qint64(0) << "Arrived!";
    QTest::newRow("negative") << qint64(-1) << "Arrived!";
    QTest::newRow("250") << qint64(250) << "4:10";
    QTest::newRow("3599") << qint64(3599) << "59:59";
    QTest::newRow("3600") << qint64(3600) << "1:00:00";
    QTest::newRow("3725 of a two-hour flight") << qint64(3725) << "1:02:05";
}

void TestStatusFormats::flightTime() {
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    QCOMPARE(FlyingStatusView::formatTime(seconds), text);
}

void TestStatusFormats::timeAgo_data() {
    QTest::addColumn<qint64>("age");
    QTest::addColumn<int>("extraMs");
    QTest::addColumn<QString>("text");
    QTest::newRow("59 s") << qint64(59) << 0 << "now";
    QTest::newRow("future") << qint64(-500) << 0 << "now";
    QTest::newRow("fraction of now is dropped") << qint64(59) << 999 << "now";
    QTest::newRow("60 s") << qint64(60) << 0 << "1m";
    QTest::newRow("3599 s") << qint64(3599) << 0 << "59m";
    QTest::newRow("3600 s") << qint64(3600) << 0 << "1h";
    QTest::newRow("86399 s") << qint64(86399) << 0 << "23h";
    QTest::newRow("86400 s") << qint64(86400) << 0 << "1d";
    QTest::newRow("two days") << qint64(2 * 86400 + 5) << 0 << "2d";
}

void TestStatusFormats::timeAgo() {
    QFETCH(qint64, age);
    QFETCH(int, extraMs);
    QFETCH(QString, text);
    const qint64 stamp = poll.toSecsSinceEpoch() - age;
    QCOMPARE(EventsView::timeAgo(stamp, poll.addMSecs(extraMs)), text);
}

void TestStatusFormats::barFill_data() {
    QTest::addColumn<qint64>("current");
    QTest::addColumn<qint64>("maximum");
    QTest::addColumn<qreal>("track");
    QTest::addColumn<qreal>("width");
    QTest::addColumn<bool>("full");
    QTest::newRow("half") << qint64(75) << qint64(150) << 300.0 << 150.0 << false;
    QTest::newRow("above maximum fills the track")
        << qint64(150) << qint64(100) << 300.0 << 300.0 << true;
    QTest::newRow("tiny share drawn at 4") << qint64(1) << qint64(1000) << 300.0 << 4.0 << false;
    QTest::newRow("empty draws no fill") << qint64(0) << qint64(100) << 300.0 << 0.0 << false;
    QTest::newRow("negative draws no fill") << qint64(-5) << qint64(100) << 300.0 << 0.0 << false;
    QTest::newRow("maximum 0: no fill, yet full") << qint64(0) << qint64(0) << 300.0 << 0.0 << true;
}

void TestStatusFormats::barFill() {
    QFETCH(qint64, current);
    QFETCH(qint64, maximum);
    QFETCH(qreal, track);
    QFETCH(qreal, width);
    QFETCH(bool, full);
    const double progress = ProgressBarView::progress(current, maximum);
    QCOMPARE(ProgressBarView::fillWidth(progress, track), width);
    QCOMPARE(ProgressBarView::isFull(current, maximum), full);
    QCOMPARE(ProgressBarView::valueText(current, maximum),
             QString::number(current) + QLatin1Char('/') + QString::number(maximum));
}

void TestStatusFormats::timeToFull_data() {
    QTest::addColumn<std::optional<qint64>>("fulltime");
    QTest::addColumn<qint64>("sincePoll");
    QTest::addColumn<QString>("text");
    QTest::newRow("at the poll") << std::optional<qint64>(4500) << qint64(0) << "Full in 1:15:00";
    QTest::newRow("counts from the poll")
        << std::optional<qint64>(4500) << qint64(60) << "Full in 1:14:00";
    QTest::newRow("passed") << std::optional<qint64>(30) << qint64(31) << "";
    QTest::newRow("already full") << std::optional<qint64>(0) << qint64(0) << "";
    QTest::newRow("not reported") << std::optional<qint64>() << qint64(0) << "";
}

void TestStatusFormats::timeToFull() {
    QFETCH(std::optional<qint64>, fulltime);
    QFETCH(qint64, sincePoll);
    QFETCH(QString, text);
    const qint64 left = ProgressBarView::secondsUntilFull(fulltime, poll, poll.addSecs(sincePoll));
    QCOMPARE(ProgressBarView::fullInText(left), text);
}

void TestStatusFormats::liveCooldownRemaining_data() {
    QTest::addColumn<qint64>("original");
    QTest::addColumn<qint64>("sincePollMs");
    QTest::addColumn<qint64>("remaining");
    QTest::newRow("at the poll") << qint64(90) << qint64(0) << qint64(90);
    QTest::newRow("part of a second is not a second") << qint64(90) << qint64(999) << qint64(90);
    QTest::newRow("thirty seconds on") << qint64(90) << qint64(30000) << qint64(60);
    QTest::newRow("poll 100 s ago is ready") << qint64(90) << qint64(100000) << qint64(0);
    QTest::newRow("clock set back shows more") << qint64(90) << qint64(-10000) << qint64(100);
}

void TestStatusFormats::liveCooldownRemaining() {
    QFETCH(qint64, original);
    QFETCH(qint64, sincePollMs);
    QFETCH(qint64, remaining);
    QCOMPARE(LiveCooldownItem::remaining(original, poll, poll.addMSecs(sincePollMs)), remaining);
}

void TestStatusFormats::flightProgress_data() {
    QTest::addColumn<qint64>("departed");
    QTest::addColumn<qint64>("timestamp");
    QTest::addColumn<qint64>("remaining");
    QTest::addColumn<double>("progress");
    QTest::newRow("250 s left of 1000") << qint64(1000) << qint64(2000) << qint64(250) << 0.75;
    QTest::newRow("clock skew: more left than the flight")
        << qint64(1000) << qint64(2000) << qint64(1500) << 0.0;
    QTest::newRow("landed before the next poll")
        << qint64(1000) << qint64(2000) << qint64(0) << 1.0;
    QTest::newRow("no landing time") << qint64(1000) << qint64(0) << qint64(250) << 0.0;
    QTest::newRow("no departure: almost full") << qint64(0) << qint64(2000) << qint64(250) << 0.875;
    QTest::newRow("zero-length flight") << qint64(2000) << qint64(2000) << qint64(0) << 0.0;
}

void TestStatusFormats::flightProgress() {
    QFETCH(qint64, departed);
    QFETCH(qint64, timestamp);
    QFETCH(qint64, remaining);
    QFETCH(double, progress);
    QCOMPARE(FlyingStatusView::progress(departed, timestamp, remaining), progress);
}

void TestStatusFormats::landsAt() {
    const QLocale locale(QLocale::English, QLocale::UnitedKingdom);
    const qint64 landing = poll.toSecsSinceEpoch() + 3725;
    const QString expected =
        QStringLiteral("Lands at ") +
        locale.toString(QDateTime::fromSecsSinceEpoch(landing).time(), QLocale::ShortFormat);
    QCOMPARE(landsAtText(landing, locale), expected);
    QVERIFY(landsAtText(0, locale).isEmpty());
}

void TestStatusFormats::eventTextClampsToTwoLines() {
    QFont font;
    font.setPixelSize(10);
    const QString text = QStringLiteral("jgolla gave $400,000,000 to you from NPO - Strength and "
                                        "then a great deal more text that cannot fit in two lines "
                                        "of a narrow column at all");
    const int width = 120;
    const QString shown = ClampedLabel::clamp(text, font, width, 2);
    const QStringList lines = shown.split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines.last().endsWith(QChar(0x2026)));
    QVERIFY(text.startsWith(lines.first()));
    const QFontMetrics metrics(font);
    for (const QString &line : lines)
        QVERIFY(metrics.horizontalAdvance(line) <= width);
    QCOMPARE(ClampedLabel::clamp(QStringLiteral("short"), font, width, 2), QStringLiteral("short"));
}

void TestStatusFormats::eventLinesReadLeftToRight_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("rest");
    QTest::newRow("Arabic name") << QStringLiteral("\u0645\u062D\u0645\u062F")
                                 << QStringLiteral("attacked you and lost");
    QTest::newRow("Hebrew name") << QStringLiteral("\u05D3\u05D5\u05D3")
                                 << QStringLiteral("gave you $5,000");
}

namespace {

QImage rendered(const QString &text) {
    ClampedLabel label(2, FontRole::caption2);
    label.setFullText(text);
    label.resize(300, 40);
    QImage image(label.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    label.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// How much ink each column holds.
QList<int> inkColumns(const QImage &image) {
    QList<int> columns(image.width(), 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            columns[x] += qAlpha(image.pixel(x, y));
    }
    return columns;
}

// Where `part` is drawn inside `whole`: the horizontal offset at which their columns of ink
// agree best (a fraction of a pixel off changes the pixels, not the columns' sums much).
int offsetOf(const QImage &part, int partWidth, const QImage &whole) {
    const QList<int> a = inkColumns(part);
    const QList<int> b = inkColumns(whole);
    int best = -1;
    qint64 bestDistance = std::numeric_limits<qint64>::max();
    for (int dx = 0; dx + partWidth <= whole.width(); ++dx) {
        qint64 distance = 0;
        for (int x = 0; x < partWidth; ++x)
            distance += qAbs(a[x] - b[x + dx]);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = dx;
        }
    }
    return best;
}

} // namespace

// A line that starts with a right-to-left name keeps the order it is written in: the name first,
// at the left, the rest after it, instead of the whole line turned around.
void TestStatusFormats::eventLinesReadLeftToRight() {
    QFETCH(QString, name);
    QFETCH(QString, rest);
    const QImage whole = rendered(name + QLatin1Char(' ') + rest);
    const QImage restAlone = rendered(rest);
    const QFont font = quillmere::font(FontRole::caption2);
    const int restWidth = QFontMetrics(font).horizontalAdvance(rest);
    const int nameWidth = QFontMetrics(font).horizontalAdvance(name + QLatin1Char(' '));
    const int at = offsetOf(restAlone, restWidth, whole);
    QVERIFY2(qAbs(at - nameWidth) <= 2,
             qPrintable(QStringLiteral("%1 vs %2").arg(at).arg(nameWidth)));
}

QTEST_MAIN(TestStatusFormats)
#include "tst_statusformats.moc"
