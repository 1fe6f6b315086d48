/*
 * Drives the travel screen against canned server replies and a clock the test moves by hand, then
 * checks which widgets are visible, what they say and what a click causes. A test usually
 * constructs a Screen with a reply, calls open() to make the state, fetch once and show the
 * window, and then looks widgets up by object name. To change the situation it calls serve()
 * again, advances the clock and refreshes, and the widgets already on screen have to follow.
 * Effects outside the window are read from the harness: opened pages from its opener, scheduled
 * alerts from its notifier. The widget is built from the harness's context, so makeState() has to
 * come before build().
 */
#include "core/model/torndestination.h"
#include "core/state/appstate.h"
#include "core/state/menubarlabel.h"
#include "support/appstateharness.h"
#include "support/userreply.h"
#include "ui/screens/travelscreen.h"
#include "ui/widgets/flyingstatusview.h"
#include "ui/widgets/symbolbutton.h"
#include "ui/widgets/themedlabel.h"
#include "ui/widgets/tilebutton.h"
#include "ui/widgets/toggleswitch.h"

#include <QAccessible>
#include <QStandardPaths>
#include <QTest>

#include <memory>

using namespace quillmere;

namespace {

// Whole URLs, query included, are compared with what the opener recorded. The .invalid domain is
// reserved, so a request that slipped out would not resolve.
const QUrl agency(QStringLiteral("https://game.invalid/travelagency.php"));
const QUrl itemMarket(QStringLiteral("https://game.invalid/page.php?sid=ItemMarket"));

struct Screen {
    // Registers the reply and nothing more: no state or widget exists yet. The harness clock does,
    // so a test can construct a Screen first and then serve a reply whose times are based on
    // now().
    explicit Screen(const UserReply &reply) { serve(reply); }
    explicit Screen(const LoopbackReply &reply) {
        harness.server.setReply(QStringLiteral("user/"), reply);
    }
    // Replaces what the server answers under "user/". The state learns of it at the next
    // refresh(), so serving alone changes nothing on screen.
    void serve(const UserReply &reply) {
        harness.server.setReply(QStringLiteral("user/"), LoopbackReply::json(reply.bytes()));
    }
    // Goes through state, optional fetch, then widget, so the screen is built with the data
    // already in place. With poll false the state stays without data. On a failed fetch it returns
    // false and leaves screen null, hence callers wrap it in QVERIFY, which ends the test there.
    bool open(bool poll = true) {
        harness.makeState();
        if (poll && !harness.refresh())
            return false;
        build();
        return QTest::qWaitForWindowExposed(screen.get());
    }
    // Separate from open() so that a test can prepare the state itself, or build a second widget
    // after a simulated restart.
    void build() {
        screen = std::make_unique<TravelScreen>(harness.screenContext());
        // A fixed size keeps the layout, and with it the position checks and click targets,
        // independent of the size the window would pick for itself.
        screen->resize(320, 1000);
        screen->show();
    }
    // Searches the whole widget tree for a child matching both name and type, so a right name with
    // the wrong T also gives null. The warning puts the name in the log, which a bare null would
    // not reveal.
    template <typename T = QWidget> T *find(const QString &name) const {
        T *child = screen->findChild<T *>(name);
        if (!child)
            qWarning("no child named %s", qPrintable(name));
        return child;
    }
    // Asks whether the child would be visible if the screen were, so the answer does not depend on
    // the window itself being shown. A missing child counts as not shown.
    bool shown(const QString &name) const {
        const QWidget *child = find(name);
        return child && child->isVisibleTo(screen.get());
    }
    // The grid buttons share one object name, so they are told apart by position in this list.
    // findChildren follows child order and includes hidden buttons.
    QList<TileButton *> destinations() const {
        return screen->findChildren<TileButton *>(QStringLiteral("destinationButton"));
    }
    // Texts come in child order, which lets tests compare whole lists or take last() as the bottom
    // line of a tile.
    QStringList shownTexts(QWidget *within) const {
        QStringList texts;
        for (auto *label : within->findChildren<QLabel *>()) {
            // Visibility is measured up to the screen, not just up to `within`, so labels inside a
            // hidden card or section are left out too.
            if (label->isVisibleTo(screen.get()))
                texts << label->text();
        }
        return texts;
    }
    // The harness clock, not the system's. Replies built from it agree with the time the state
    // sees.
    QDateTime now() const { return harness.clock.now(); }

    // Declared before screen on purpose: members are destroyed in reverse order, so the widget
    // goes before the harness it was built from.
    AppStateHarness harness;
    std::unique_ptr<TravelScreen> screen;
};

// Returns a marker instead of an empty string when there is no interface, so a failed comparison
// tells a missing interface from an empty text.
QString accessibleText(QObject *object, QAccessible::Text which) {
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(object);
    return iface ? iface->text(which) : QStringLiteral("<no interface>");
}

} // namespace

// Qt Test runs the private slots in the order declared here and pairs a test with its "_data" slot
// by name. The class has no fields; a test keeps its state in a local Screen, so tests do not
// depend on one another.
class TestTravelScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void noDataShowsHomeAlertsAndActionsOnly();
    void atHomeShowsEveryDestinationInOrder();
    void destinationsOpenTheTravelAgency();
    void abroadOffersOnlyTheWayHome();
    void flyingCardShowsProgressAndCountdown();
    void flyingWithoutDestinationOrTimes();
    void landingSwitchesToTheAbroadCardInPlace();
    void alertSwitchPersistsAndReschedulesDuringAFlight();
    void emptyAlertListShowsAnEmptyBox();
    void quickActionsOpenTheirPages_data();
    void quickActionsOpenTheirPages();
};

void TestTravelScreen::initTestCase() {
    // Sends QStandardPaths to test locations, so the user's own settings are not read or
    // overwritten. It has to happen before the first state is made.
    QStandardPaths::setTestModeEnabled(true);
}

void TestTravelScreen::noDataShowsHomeAlertsAndActionsOnly() {
    Screen s(UserReply::combined());
    // No fetch here: the reply is registered but not asked for, which is why data() is still
    // empty.
    QVERIFY(s.open(false));
    QVERIFY(!s.harness.state->data());
    QVERIFY(s.shown(QStringLiteral("homeCardWidget")));
    QVERIFY(!s.shown(QStringLiteral("abroadCardWidget")));
    QVERIFY(!s.shown(QStringLiteral("flyingCardWidget")));
    QVERIFY(!s.shown(QStringLiteral("quickTravelWidget")));
    QVERIFY(s.shown(QStringLiteral("alertsWidget")));
    QVERIFY(s.shown(QStringLiteral("quickActionsWidget")));
    // The whole list is compared, so an extra visible label on the card fails as well as a missing
    // one.
    const QStringList home = s.shownTexts(s.find(QStringLiteral("homeCardWidget")));
    QCOMPARE(home,
             (QStringList{QStringLiteral("In Torn City"), QStringLiteral("Ready to travel")}));
    // One switch per stored alert, in order, named after it.
    const auto &settings = s.harness.state->travelNotificationSettings();
    QCOMPARE(settings.size(), 4);
    for (const auto &setting : settings) {
        // Switch names derive from the alert id: "travel_2min" gives "travel_2minSwitch".
        auto *toggle = s.find<ToggleSwitch>(setting.id + QStringLiteral("Switch"));
        QVERIFY(toggle);
        QCOMPARE(toggle->isChecked(), setting.enabled);
        QCOMPARE(accessibleText(toggle, QAccessible::Name), setting.displayName());
    }
}

void TestTravelScreen::atHomeShowsEveryDestinationInOrder() {
    Screen s(UserReply::combined());
    QVERIFY(s.open());
    QVERIFY(s.shown(QStringLiteral("homeCardWidget")));
    QVERIFY(s.shown(QStringLiteral("quickTravelWidget")));
    QVERIFY(!s.shown(QStringLiteral("returnHomeButton")));
    const auto buttons = s.destinations();
    // Cast because QCOMPARE wants the same type on both sides.
    QCOMPARE(buttons.size(), qsizetype(allTornDestinations.size()));
    for (int i = 0; i < buttons.size(); ++i) {
        const TornDestination destination = allTornDestinations[i];
        QVERIFY(buttons[i]->isVisibleTo(s.screen.get()));
        QCOMPARE(accessibleText(buttons[i], QAccessible::Name), toString(destination));
        const QStringList texts = s.shownTexts(buttons[i]);
        QVERIFY2(texts.contains(toString(destination)), qPrintable(texts.join(QLatin1Char('|'))));
        QVERIFY(texts.contains(QStringLiteral("~") + flightTimeFormatted(destination)));
        // Joined first, so the flag may stand in a label of its own or within another text.
        QVERIFY(texts.join(QString()).contains(flag(destination)));
        // Two columns, filled row by row.
        if (i % 2 == 1) {
            QCOMPARE(buttons[i]->y(), buttons[i - 1]->y());
            QVERIFY(buttons[i]->x() > buttons[i - 1]->x());
            QCOMPARE(buttons[i]->width(), buttons[i - 1]->width());
        } else if (i > 0) {
            // An even index starts a row: button 2 is compared with button 1, the right end of the
            // row above.
            QVERIFY(buttons[i]->y() > buttons[i - 1]->y());
        }
    }
    // Literal times pin the format itself, since the loop above takes its expected text from the
    // same formatting helper.
    QCOMPARE(s.shownTexts(buttons.first()).last(), QStringLiteral("~26m"));
    QCOMPARE(s.shownTexts(buttons.last()).last(), QStringLiteral("~4h 57m"));
}

void TestTravelScreen::destinationsOpenTheTravelAgency() {
    Screen s(UserReply::combined());
    QVERIFY(s.open());
    const auto buttons = s.destinations();
    QTest::mouseClick(buttons.at(8), Qt::LeftButton); // China, clicked on its face
    // An exact list, so a click that opened the page twice would fail too.
    QCOMPARE(s.harness.opener.opened, QList<QUrl>{agency});
}

void TestTravelScreen::abroadOffersOnlyTheWayHome() {
    Screen s(UserReply::combined().abroad(QStringLiteral("Japan")));
    QVERIFY(s.open());
    QVERIFY(s.shown(QStringLiteral("abroadCardWidget")));
    QVERIFY(!s.shown(QStringLiteral("homeCardWidget")));
    QCOMPARE(s.find<QLabel>(QStringLiteral("abroadTitleLabel"))->text(),
             QStringLiteral("In Japan"));
    QVERIFY(s.shown(QStringLiteral("quickTravelWidget")));
    QVERIFY(s.shown(QStringLiteral("returnHomeButton")));
    // The section stays visible while abroad; inside it the return button takes the place of the
    // grid.
    QVERIFY(!s.shown(QStringLiteral("destinationGridWidget")));
    auto *home = s.find<TileButton>(QStringLiteral("returnHomeButton"));
    QCOMPARE(s.shownTexts(home),
             (QStringList{QStringLiteral("Torn"), QStringLiteral("Return Home")}));
    QTest::mouseClick(home, Qt::LeftButton);
    QTest::mouseClick(s.find<SymbolButton>(QStringLiteral("returnToTornButton")), Qt::LeftButton);
    // Two different buttons lead to the same page, and the opener collects one entry per click.
    QCOMPARE(s.harness.opener.opened, (QList<QUrl>{agency, agency}));
}

void TestTravelScreen::flyingCardShowsProgressAndCountdown() {
    // The first reply is a placeholder: the flight's times need now(), which needs the Screen to
    // exist.
    Screen s(UserReply::combined());
    // 250 s left of a 1000 s flight.
    s.serve(UserReply::combined().flying(QStringLiteral("Mexico"), s.now(), 250, 1000));
    QVERIFY(s.open());
    QVERIFY(s.shown(QStringLiteral("flyingCardWidget")));
    QVERIFY(!s.shown(QStringLiteral("homeCardWidget")));
    QVERIFY(!s.shown(QStringLiteral("quickTravelWidget")));
    auto *card = s.find<FlyingStatusView>(QStringLiteral("flyingCardWidget"));
    QCOMPARE(card->titleLabel()->text(), QStringLiteral("Flying to Mexico"));
    // 250 s is 4 min 10 s, and (1000 - 250) / 1000 of the flight is done, which gives the 0.75
    // below.
    QCOMPARE(card->countdownLabel()->text(), QStringLiteral("4:10"));
    QCOMPARE(card->currentProgress(), 0.75);
    // The countdown ends where the track ends, though it first showed the wider "Arrived!".
    const auto rightEdge = [card](const QWidget *w) {
        // Mapped into the card's coordinates, so label and track compare correctly even if their
        // parents differ.
        return w->mapTo(card, QPoint(w->width(), 0)).x();
    };
    // Retried, because the layout may settle only once events have been processed after the text
    // changed.
    QTRY_COMPARE(rightEdge(card->countdownLabel()), rightEdge(card->track()));
    QCOMPARE(accessibleText(card->track(), QAccessible::Name), QStringLiteral("Flight progress"));
    QCOMPARE(accessibleText(card->track(), QAccessible::Value), QStringLiteral("75%"));
    // A number screen readers read as one: AT-SPI carries no value text.
    const auto percentRead = [card] {
        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(card->track());
        QAccessibleValueInterface *value = node ? node->valueInterface() : nullptr;
        return value ? QStringLiteral("%1 of %2..%3")
                           .arg(value->currentValue().toInt())
                           .arg(value->minimumValue().toInt())
                           .arg(value->maximumValue().toInt())
                     : QStringLiteral("no value");
    };
    QCOMPARE(percentRead(), QStringLiteral("75 of 0..100"));
    const qint64 landing = s.now().toSecsSinceEpoch() + 250;
    // Formatted with the card's own locale, so the check holds on machines with other regional
    // settings. The prefix is checked separately because both sides here use landsAtText().
    QCOMPARE(card->landsAtLabel()->text(), landsAtText(landing, card->locale()));
    QVERIFY(card->landsAtLabel()->text().startsWith(QStringLiteral("Lands at ")));

    // The countdown follows the state's seconds to landing, in the same widgets.
    s.harness.clock.advance(50);
    // The reply is still the one served at the start, so the new countdown has to come from the
    // moved clock: 250 - 50 = 200 s, shown as 3:20, with 800 of 1000 s flown.
    QVERIFY(s.harness.refresh());
    // Same pointer: the card is updated in place, not rebuilt, so `card` stays valid below.
    QCOMPARE(s.find<FlyingStatusView>(QStringLiteral("flyingCardWidget")), card);
    QCOMPARE(card->countdownLabel()->text(), QStringLiteral("3:20"));
    QCOMPARE(card->currentProgress(), 0.8);
    QCOMPARE(percentRead(), QStringLiteral("80 of 0..100"));
    QTRY_COMPARE(rightEdge(card->countdownLabel()), rightEdge(card->track()));

    // Hidden, the card skips the seconds; shown again, it reads the countdown at once.
    s.screen->hide();
    s.harness.clock.advance(100);
    QVERIFY(s.harness.refresh());
    // 100 s are left by now, yet the hidden label keeps its old text.
    QCOMPARE(card->countdownLabel()->text(), QStringLiteral("3:20"));
    s.screen->show();
    // Compared without retrying: the text has to be right by the time show() returns. 100 s left
    // reads 1:40, and 900 of 1000 s make 0.9.
    QCOMPARE(card->countdownLabel()->text(), QStringLiteral("1:40"));
    QCOMPARE(card->currentProgress(), 0.9);
}

void TestTravelScreen::flyingWithoutDestinationOrTimes() {
    // A travel object with nothing but the remaining seconds: 600 s still gives a countdown of
    // 10:00, while place and times are absent.
    QJsonObject travel{{QStringLiteral("time_left"), 600}};
    Screen s(UserReply::combined().set(QStringLiteral("travel"), travel));
    QVERIFY(s.open());
    auto *card = s.find<FlyingStatusView>(QStringLiteral("flyingCardWidget"));
    QVERIFY(card->isVisibleTo(s.screen.get()));
    QCOMPARE(card->titleLabel()->text(), QStringLiteral("Flying to Unknown"));
    QCOMPARE(card->countdownLabel()->text(), QStringLiteral("10:00"));
    // Without a landing time the flight has no length: an empty track and no landing line.
    QCOMPARE(card->currentProgress(), 0.0);
    QVERIFY(!card->landsAtLabel()->isVisibleTo(s.screen.get()));
}

void TestTravelScreen::landingSwitchesToTheAbroadCardInPlace() {
    Screen s(UserReply::combined());
    s.serve(UserReply::combined().flying(QStringLiteral("Canada"), s.now(), 30, 2460));
    QVERIFY(s.open());
    QVERIFY(s.shown(QStringLiteral("flyingCardWidget")));
    // Taken while the flight hides it; find() does not care about visibility. The last check
    // compares against this pointer to prove the grid was kept, not rebuilt.
    auto *grid = s.find(QStringLiteral("destinationGridWidget"));
    s.serve(UserReply::combined().abroad(QStringLiteral("Canada")));
    // 30 s were left, so 40 s puts the clock 10 s past landing. The new reply is served before the
    // refresh that fetches it.
    s.harness.clock.advance(40);
    QVERIFY(s.harness.refresh());
    QVERIFY(!s.shown(QStringLiteral("flyingCardWidget")));
    QVERIFY(s.shown(QStringLiteral("abroadCardWidget")));
    QCOMPARE(s.find<QLabel>(QStringLiteral("abroadTitleLabel"))->text(),
             QStringLiteral("In Canada"));
    QVERIFY(s.shown(QStringLiteral("returnHomeButton")));
    QCOMPARE(s.find(QStringLiteral("destinationGridWidget")), grid);
}

void TestTravelScreen::alertSwitchPersistsAndReschedulesDuringAFlight() {
    Screen s(UserReply::combined());
    // With 900 s left, the two-minute alert still lies ahead, so switching it on has something to
    // schedule.
    s.serve(UserReply::combined().flying(QStringLiteral("Japan"), s.now(), 900, 13500));
    QVERIFY(s.open());
    // The pre-arrival alerts among the pending ones (the reply's bank term has one too).
    const auto pendingIds = [&] {
        QStringList ids;
        for (const auto &alert : s.harness.notifier.pending) {
            if (alert.identifier.startsWith(QStringLiteral("travel_")))
                ids << alert.identifier;
        }
        ids.sort();
        return ids;
    };
    QCOMPARE(pendingIds(), QStringList{QStringLiteral("travel_1min_alert")});

    auto *twoMinutes = s.find<ToggleSwitch>(QStringLiteral("travel_2minSwitch"));
    QVERIFY(!twoMinutes->isChecked());
    QTest::mouseClick(twoMinutes, Qt::LeftButton);
    QVERIFY(twoMinutes->isChecked());
    // No refresh in between: the click alone has to reschedule the alerts.
    QCOMPARE(pendingIds(), (QStringList{QStringLiteral("travel_1min_alert"),
                                        QStringLiteral("travel_2min_alert")}));
    const auto &settings = s.harness.state->travelNotificationSettings();
    QCOMPARE(settings.first().id, QStringLiteral("travel_2min"));
    QVERIFY(settings.first().enabled);
    QCOMPARE(settings.first().secondsBefore, 120);

    // Switched off again, and the choice survives a restart.
    auto *oneMinute = s.find<ToggleSwitch>(QStringLiteral("travel_1minSwitch"));
    QTest::mouseClick(oneMinute, Qt::LeftButton);
    QCOMPARE(pendingIds(), QStringList{QStringLiteral("travel_2min_alert")});
    // A restart in miniature: the widget goes first, then a new state is made in the same harness.
    // There is no fetch, so the switches below reflect stored settings alone.
    s.screen.reset();
    s.harness.makeState();
    s.build();
    QVERIFY(s.find<ToggleSwitch>(QStringLiteral("travel_2minSwitch"))->isChecked());
    QVERIFY(!s.find<ToggleSwitch>(QStringLiteral("travel_1minSwitch"))->isChecked());
}

void TestTravelScreen::emptyAlertListShowsAnEmptyBox() {
    Screen s(UserReply::combined());
    s.harness.makeState();
    // Settings written by a user who removed every alert.
    s.harness.settings->setDocument(keys::travelNotificationSettings, "[]");
    s.harness.makeState();
    QVERIFY(s.harness.state->travelNotificationSettings().isEmpty());
    s.build();
    QVERIFY(s.shown(QStringLiteral("alertsBoxWidget")));
    QVERIFY(s.screen->findChildren<ToggleSwitch *>().isEmpty());
}

void TestTravelScreen::quickActionsOpenTheirPages_data() {
    // Column types have to match the QFETCH types in the test. Qt Test turns the plain literals
    // streamed below into QString.
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QUrl>("page");
    QTest::newRow("travel agency") << "travelAgencyButton"
                                   << "Travel Agency" << agency;
    QTest::newRow("abroad market") << "abroadMarketButton"
                                   << "Abroad" << itemMarket;
}

void TestTravelScreen::quickActionsOpenTheirPages() {
    QFETCH(QString, button);
    QFETCH(QString, text);
    QFETCH(QUrl, page);
    Screen s(UserReply::combined());
    QVERIFY(s.open());
    auto *action = s.find<SymbolButton>(button);
    QCOMPARE(action->text(), text);
    // The accessible name must equal the visible caption, so screen readers announce what is on
    // the button.
    QCOMPARE(accessibleText(action, QAccessible::Name), text);
    QTest::mouseClick(action, Qt::LeftButton);
    QCOMPARE(s.harness.opener.opened, QList<QUrl>{page});
}

// The moc output is included below because the Q_OBJECT class is defined in a .cpp file rather
// than a header.
QTEST_MAIN(TestTravelScreen)
#include "tst_travelscreen.moc"
