// The history on screen: the trend views of the Attacks and Money tabs and the history controls
// in the settings, over an in-memory store.
#include "core/history/history.h"
#include "core/history/memoryhistorystore.h"
#include "support/accessibletexts.h"
#include "support/appstateharness.h"
#include "ui/screens/attacksscreen.h"
#include "ui/screens/historysettings.h"
#include "ui/screens/moneyscreen.h"
#include "ui/widgets/symbolbutton.h"
#include "ui/widgets/themedlabel.h"
#include "ui/widgets/toggleswitch.h"
#include "ui/widgets/trendplot.h"
#include "ui/widgets/trendview.h"

#include <QAccessible>
#include <QStandardPaths>
#include <QTest>

#include <memory>

using namespace quillmere;

namespace {

// Counts the reads, to show when the views touch the store.
class CountingHistoryStore final : public HistoryStore {
public:
    bool append(const HistoryRow &row, const QDateTime &keepSince) override {
        return memory.append(row, keepSince);
    }
    std::optional<QList<HistoryRow>> rowsSince(const QDateTime &since) override {
        ++reads;
        return memory.rowsSince(since);
    }
    std::optional<QDateTime> lastRowTime() override { return memory.lastRowTime(); }
    bool clear() override { return clearWorks && memory.clear(); }
    QString damageNotice() const override { return notice; }
    void clearDamageNotice() override { notice.clear(); }

    MemoryHistoryStore memory;
    int reads = 0;
    bool clearWorks = true;
    QString notice;
};

struct Views {
    Views() {
        harness.makeState();
        history = std::make_unique<History>(store, *harness.settings, harness.clock);
    }
    ScreenContext context() {
        ScreenContext context = harness.screenContext();
        context.history = history.get();
        return context;
    }
    // One row a day for `days` days up to now, total and cash rising by `step` a day.
    void fill(int days, qint64 firstTotal, qint64 step) {
        for (int i = 0; i < days; ++i) {
            HistoryRow row;
            row.time = harness.clock.now().addDays(i - days + 1);
            row.total = firstTotal + step * i;
            row.cash = 1000 + step * i;
            row.vault = 500;
            store.append(row, row.time.addYears(-2));
        }
    }

    AppStateHarness harness;
    CountingHistoryStore store;
    std::unique_ptr<History> history;
};

template <typename T> T *child(QWidget *root, const char *name) {
    return root->findChild<T *>(QLatin1String(name));
}

bool shown(QWidget *root, const char *name) {
    const QWidget *widget = child<QWidget>(root, name);
    return widget && widget->isVisibleTo(root);
}

// The Money tab shown over 31 days of cash rising from $1.5K to $4.5K, with its trend's parts.
struct MoneyTrend {
    bool show() {
        views.fill(31, 1000, 100);
        screen = std::make_unique<MoneyScreen>(views.context());
        screen->resize(320, 600);
        screen->show();
        if (!QTest::qWaitForWindowExposed(screen.get()))
            return false;
        trend = child<TrendView>(screen.get(), "moneyTrendWidget");
        if (!trend)
            return false;
        plot = trend->plot();
        caption = child<ThemedLabel>(trend, "trendCaptionLabel");
        return plot && caption;
    }

    Views views;
    std::unique_ptr<MoneyScreen> screen;
    TrendView *trend = nullptr;
    TrendPlot *plot = nullptr;
    ThemedLabel *caption = nullptr;
};

} // namespace

class TestHistoryViews : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    }

    void fewerThanTwoDaysSayHistoryStartsToday_data() {
        QTest::addColumn<int>("days");
        QTest::newRow("none") << 0;
        QTest::newRow("one day") << 1;
    }

    void fewerThanTwoDaysSayHistoryStartsToday() {
        QFETCH(int, days);
        Views views;
        views.fill(days, 1000, 10);
        AttacksScreen screen(views.context());
        screen.show();
        auto *trend = child<TrendView>(&screen, "statsTrendWidget");
        QVERIFY(trend);
        QVERIFY(shown(trend, "historyStartsTodayLabel"));
        QVERIFY(!shown(trend, "trendPlotWidget"));
        QVERIFY(!shown(trend, "trendSummaryLabel"));
        QVERIFY(accessibleTexts(trend).contains(QStringLiteral("History starts today")));
    }

    void theStatsPlotShowsTheGainAndDescribesIt() {
        Views views;
        views.fill(31, 1'200'000, 50'000 / 30);
        AttacksScreen screen(views.context());
        screen.resize(320, 600);
        screen.show();
        auto *trend = child<TrendView>(&screen, "statsTrendWidget");
        QVERIFY(!shown(trend, "historyStartsTodayLabel"));
        QCOMPARE(child<ThemedLabel>(trend, "trendSummaryLabel")->text(),
                 QStringLiteral("+50K (+4.2%) in 30 days"));
        auto *plot = trend->plot();
        QCOMPARE(plot->points().size(), 31);
        QCOMPARE(plot->accessibleDescription(),
                 QStringLiteral("Total battle stats rose 4.2% over 30 days, from 1.2M to 1.25M"));
        QCOMPARE(plot->accessibleName(), QStringLiteral("Total battle stats, last 30 days"));
        QVERIFY(unreadableTexts(&screen).isEmpty());
    }

    void hoveringNamesTheNearestDay() {
        MoneyTrend money;
        QVERIFY(money.show());
        auto *plot = money.plot;
        auto *caption = money.caption;
        const QString resting = caption->text();
        QVERIFY(!resting.isEmpty());
        // The right edge is the last day; a little left of it is still nearest to it.
        QTest::mouseMove(plot, QPoint(plot->width() - 3, plot->height() / 2));
        QCOMPARE(plot->hoveredIndex(), 30);
        const QDate last = money.views.harness.clock.now().date();
        QCOMPARE(caption->text(),
                 QLocale().toString(last, QLocale::ShortFormat) + QStringLiteral(": $4.5K"));
        QTest::mouseMove(plot, QPoint(1, plot->height() / 2));
        QCOMPARE(plot->hoveredIndex(), 0);
        QVERIFY(caption->text().endsWith(QStringLiteral(": $1.5K")));
        QVERIFY(accessibleTexts(money.trend).contains(caption->text()));
        // A screen reader's pointer review finds the same day under the same spot.
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(plot);
        for (const int x : {1, plot->width() / 2, plot->width() - 3}) {
            QTest::mouseMove(plot, QPoint(x, plot->height() / 2));
            const QPoint spot = plot->mapToGlobal(QPoint(x, plot->height() / 2));
            QAccessibleInterface *day = face->childAt(spot.x(), spot.y());
            QVERIFY(day);
            QCOMPARE(day->text(QAccessible::Name), caption->text());
            QVERIFY(day->rect().contains(spot));
        }
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(plot, &leave);
        QCOMPARE(caption->text(), resting);
    }

    // Keyboard and screen-reader users reach each day as the pointer does: the plot is a Tab stop
    // read as a chart of days, the keys move the chosen day, and the chosen day is the item a
    // screen reader has in focus, named as the caption names it. The plot keeps its own name.
    void theKeysChooseADayAndScreenReadersFocusIt() {
        MoneyTrend money;
        QVERIFY(money.show());
        auto *plot = money.plot;
        auto *caption = money.caption;
        const QString restingCaption = caption->text();
        const QString restingName = plot->accessibleName();
        QVERIFY(plot->focusPolicy() & Qt::TabFocus);
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(plot);
        QVERIFY(face);
        QCOMPARE(face->role(), QAccessible::Chart);
        QCOMPARE(face->childCount(), 31);
        money.screen->activateWindow();
        plot->setFocus(Qt::TabFocusReason);
        QVERIFY(plot->hasFocus());
        QCOMPARE(face->focusChild(), face);

        const struct {
            Qt::Key key;
            int index;
            const char *value;
        } steps[] = {{Qt::Key_Left, 30, ": $4.5K"},  {Qt::Key_Left, 29, ": $4.4K"},
                     {Qt::Key_Right, 30, ": $4.5K"}, {Qt::Key_Right, 30, ": $4.5K"},
                     {Qt::Key_Home, 0, ": $1.5K"},   {Qt::Key_Left, 0, ": $1.5K"},
                     {Qt::Key_End, 30, ": $4.5K"}};
        for (const auto &step : steps) {
            QTest::keyClick(plot, step.key);
            QCOMPARE(plot->hoveredIndex(), step.index);
            QVERIFY2(caption->text().endsWith(QLatin1String(step.value)),
                     qPrintable(caption->text()));
            QAccessibleInterface *day = face->focusChild();
            QVERIFY(day && day != face);
            QCOMPARE(face->indexOfChild(day), step.index);
            QCOMPARE(day->role(), QAccessible::ListItem);
            QCOMPARE(day->text(QAccessible::Name), caption->text());
            QVERIFY(day->state().focused);
            QCOMPARE(day->parent(), face);
            QCOMPARE(plot->accessibleName(), restingName);
        }
        // Only the chosen day reads as focused.
        QVERIFY(!face->child(29)->state().focused);
        QVERIFY(face->child(29)->text(QAccessible::Name).endsWith(QLatin1String(": $4.4K")));

        plot->clearFocus();
        QCOMPARE(plot->hoveredIndex(), -1);
        QCOMPARE(caption->text(), restingCaption);
        QVERIFY(!face->child(30)->state().focused);
        QCOMPARE(plot->accessibleName(), restingName);
    }

    // Day items a screen reader already holds stop being readable once the history shrinks to
    // fewer than two days (cleared, or one row kept), as the plot itself is hidden then.
    void daysGoneFromThePlotAreNoLongerRead_data() {
        QTest::addColumn<int>("daysLeft");
        QTest::newRow("cleared") << 0;
        QTest::newRow("one day") << 1;
    }

    void daysGoneFromThePlotAreNoLongerRead() {
        QFETCH(int, daysLeft);
        MoneyTrend money;
        QVERIFY(money.show());
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(money.plot);
        QAccessibleInterface *first = face->child(0);
        QAccessibleInterface *last = face->child(30);
        QVERIFY(first && first->isValid() && last && last->isValid());
        QVERIFY(!first->text(QAccessible::Name).isEmpty());

        QVERIFY(money.views.store.clear());
        money.views.fill(daysLeft, 1000, 100);
        Q_EMIT money.views.history->rowsChanged();
        QVERIFY(shown(money.trend, "historyStartsTodayLabel"));
        QCOMPARE(face->childCount(), 0);
        QVERIFY(!first->isValid());
        QVERIFY(!last->isValid());
        QVERIFY(first->text(QAccessible::Name).isEmpty());
    }

    void theStoreIsReadOnlyWhenShownAndAfterANewRow() {
        Views views;
        views.fill(3, 1000, 10);
        AttacksScreen screen(views.context());
        QCOMPARE(views.store.reads, 0);
        screen.show();
        QCOMPARE(views.store.reads, 1);
        screen.hide();
        screen.show();
        QCOMPARE(views.store.reads, 1);
        // A poll writes the next hour's row: a shown view reads again.
        Q_EMIT views.history->rowsChanged();
        QCOMPARE(views.store.reads, 2);
        screen.hide();
        Q_EMIT views.history->rowsChanged();
        QCOMPARE(views.store.reads, 2);
        screen.show();
        QCOMPARE(views.store.reads, 3);
    }

    void keepHistorySwitchWritesTheSetting() {
        Views views;
        HistorySettings settings(*views.history, *views.harness.settings);
        settings.show();
        auto *toggle = child<ToggleSwitch>(&settings, "keepHistoryToggleSwitch");
        QVERIFY(toggle->isChecked());
        toggle->click();
        QVERIFY(!views.harness.settings->keepHistory());
        views.harness.settings->setKeepHistory(true);
        QVERIFY(toggle->isChecked());
        QCOMPARE(toggle->accessibleName().isEmpty() ? toggle->text() : toggle->accessibleName(),
                 QStringLiteral("Keep History"));
    }

    void clearingAsksFirst_data() {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("works");
        QTest::addColumn<int>("rowsLeft");
        QTest::addColumn<QString>("status");
        QTest::newRow("cancelled") << false << true << 3 << QString();
        QTest::newRow("cleared") << true << true << 0 << QStringLiteral("History cleared.");
        QTest::newRow("failed") << true << false << 3
                                << QStringLiteral("The history could not be cleared.");
    }

    void clearingAsksFirst() {
        QFETCH(bool, confirm);
        QFETCH(bool, works);
        QFETCH(int, rowsLeft);
        QFETCH(QString, status);
        Views views;
        views.fill(3, 1000, 10);
        views.store.clearWorks = works;
        HistorySettings settings(*views.history, *views.harness.settings);
        settings.show();
        QVERIFY(!shown(&settings, "clearHistoryConfirmWidget"));
        child<SymbolButton>(&settings, "clearHistoryButton")->click();
        QVERIFY(shown(&settings, "clearHistoryConfirmWidget"));
        QCOMPARE(views.store.memory.rowsSince(QDateTime::fromSecsSinceEpoch(0))->size(), 3);
        QVERIFY(unreadableTexts(&settings).isEmpty());
        child<SymbolButton>(&settings,
                            confirm ? "confirmClearHistoryButton" : "cancelClearHistoryButton")
            ->click();
        QVERIFY(!shown(&settings, "clearHistoryConfirmWidget"));
        QCOMPARE(views.store.memory.rowsSince(QDateTime::fromSecsSinceEpoch(0))->size(), rowsLeft);
        QCOMPARE(shown(&settings, "historyStatusLabel"), !status.isEmpty());
        if (!status.isEmpty())
            QCOMPARE(child<ThemedLabel>(&settings, "historyStatusLabel")->text(), status);
    }

    void aDamagedDatabaseIsMentionedOnce() {
        Views views;
        views.store.notice = QStringLiteral("The history database was damaged and was kept as "
                                            "history.sqlite.damaged; a new one was started.");
        HistorySettings settings(*views.history, *views.harness.settings);
        settings.show();
        settings.showNotices();
        QVERIFY(shown(&settings, "historyStatusLabel"));
        QVERIFY(child<ThemedLabel>(&settings, "historyStatusLabel")
                    ->text()
                    .contains(QStringLiteral("history.sqlite.damaged")));
        settings.showNotices();
        QVERIFY(!shown(&settings, "historyStatusLabel"));
    }
};

QTEST_MAIN(TestHistoryViews)
#include "tst_historyviews.moc"
