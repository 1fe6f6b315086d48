#include "core/settings/settingsstore.h"
#include "core/state/appstate.h"
#include "support/appstateharness.h"
#include "ui/screens/creditsinfo.h"
#include "ui/screens/creditsscreen.h"
#include "ui/screens/feedbackpromptview.h"
#include "ui/screens/screencontext.h"
#include "ui/style/appearance.h"
#include "ui/widgets/roundedpanel.h"
#include "ui/widgets/symbolbutton.h"
#include "ui/widgets/themedlabel.h"

#include <QApplication>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <memory>

using namespace quillmere;

namespace {

// Small, made-up identities, so every expected address follows from the table below.
CreditsInfo testCredits() {
    CreditsInfo info;
    info.developer = {QUuid::createUuid(), QStringLiteral("Maker"), 11};
    info.specialThanks = {
        {QUuid::createUuid(), QStringLiteral("First Helper"), 21},
        {QUuid::createUuid(), QStringLiteral("Quiet Helper"), std::nullopt},
        {QUuid::createUuid(), QStringLiteral("Third Helper"), 23},
    };
    info.factionName = QStringLiteral("Test Faction");
    info.factionID = 31;
    info.companyName = QStringLiteral("Test Company");
    info.companyOwnerID = 11;
    return info;
}

struct Fixture {
    Fixture() {
        harness.server.setReply(QStringLiteral("user/"),
                                LoopbackReply::fixture(QStringLiteral("user-combined-okay.json")));
        harness.makeState();
    }
    QString site(const QString &page) const {
        return harness.config.gameSiteBase.toString() + page;
    }
    AppStateHarness harness;
};

SymbolButton *buttonWithText(QWidget *root, const QString &text) {
    for (auto *button : root->findChildren<SymbolButton *>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

} // namespace

class TestCreditsFeedback : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void creditLinksOpenGamePages_data();
    void creditLinksOpenGamePages();
    void contributorWithoutIdIsPlainText();
    void creditCardsFollowReduceTransparency_data();
    void creditCardsFollowReduceTransparency();
    void backToSettings();
    void builtInCreditsNameEveryoneWithAnId();

    void feedbackAnswers_data();
    void feedbackAnswers();
    void feedbackCardLook_data();
    void feedbackCardLook();
};

void TestCreditsFeedback::creditLinksOpenGamePages_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("page");
    QTest::newRow("maker") << QStringLiteral("developerLinkButton") << QStringLiteral("Maker")
                           << QStringLiteral("profiles.php?XID=11");
    QTest::newRow("first helper") << QStringLiteral("contributor0LinkButton")
                                  << QStringLiteral("First Helper")
                                  << QStringLiteral("profiles.php?XID=21");
    QTest::newRow("third helper") << QStringLiteral("contributor2LinkButton")
                                  << QStringLiteral("Third Helper")
                                  << QStringLiteral("profiles.php?XID=23");
    QTest::newRow("faction") << QStringLiteral("factionLinkButton")
                             << QStringLiteral("Test Faction")
                             << QStringLiteral("factions.php?step=profile&ID=31");
    QTest::newRow("company") << QStringLiteral("companyLinkButton")
                             << QStringLiteral("Test Company")
                             << QStringLiteral("joblist.php#/p=corpinfo&userID=11");
}

void TestCreditsFeedback::creditLinksOpenGamePages() {
    QFETCH(QString, link);
    QFETCH(QString, text);
    QFETCH(QString, page);
    Fixture f;
    CreditsScreen credits(f.harness.screenContext(), testCredits());
    credits.show();
    auto *button = credits.findChild<SymbolButton *>(link);
    QVERIFY(button);
    QCOMPARE(button->text(), text);
    // Pressing anywhere on the row, not only on the name, follows the link.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() - 2, 2));
    QCOMPARE(f.harness.opener.opened, QList<QUrl>{QUrl(f.site(page))});
}

void TestCreditsFeedback::contributorWithoutIdIsPlainText() {
    Fixture f;
    CreditsScreen credits(f.harness.screenContext(), testCredits());
    credits.show();
    QVERIFY(!buttonWithText(&credits, QStringLiteral("Quiet Helper")));
    auto *label = credits.findChild<ThemedLabel *>(QStringLiteral("contributor1Label"));
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("Quiet Helper"));
    QVERIFY(label->colorRole() == NamedColor::primary);
    QTest::mouseClick(label, Qt::LeftButton);
    QVERIFY(f.harness.opener.opened.isEmpty());
    // The helpers with an ID around it are still links.
    QVERIFY(buttonWithText(&credits, QStringLiteral("First Helper")));
    QVERIFY(buttonWithText(&credits, QStringLiteral("Third Helper")));

    // The plain text follows a switch between light and dark.
    for (AppearanceMode mode : {AppearanceMode::dark, AppearanceMode::light}) {
        applyAppearance(*qApp, mode);
        QTRY_COMPARE(label->textColor(),
                     namedColor(NamedColor::primary, themePalette(mode == AppearanceMode::dark)));
    }
    applyAppearance(*qApp, AppearanceMode::system);
}

void TestCreditsFeedback::creditCardsFollowReduceTransparency_data() {
    QTest::addColumn<bool>("reduce");
    QTest::addColumn<double>("opacity");
    QTest::newRow("normal") << false << 0.1;
    QTest::newRow("reduce transparency") << true << 0.4;
}

void TestCreditsFeedback::creditCardsFollowReduceTransparency() {
    QFETCH(bool, reduce);
    QFETCH(double, opacity);
    Fixture f;
    f.harness.settings->setReduceTransparency(reduce);
    CreditsScreen credits(f.harness.screenContext(), testCredits());
    const QPalette &palette = credits.palette();
    const QList<std::pair<QString, NamedColor>> cards{
        {QStringLiteral("makerCardWidget"), NamedColor::orange},
        {QStringLiteral("thanksCardWidget"), NamedColor::secondary},
        {QStringLiteral("factionCardWidget"), NamedColor::secondary},
        {QStringLiteral("companyCardWidget"), NamedColor::secondary},
    };
    for (const auto &[name, tint] : cards) {
        auto *card = credits.findChild<RoundedPanel *>(name);
        QVERIFY2(card, qPrintable(name));
        QVERIFY2(qAbs(card->fillColor().alphaF() - opacity * namedColor(tint, palette).alphaF()) <
                     0.01,
                 qPrintable(name));
        QCOMPARE(card->fillColor().rgb(), namedColor(tint, palette).rgb());
    }
    // Switching the setting restyles the open screen.
    f.harness.settings->setReduceTransparency(!reduce);
    const double other = reduce ? 0.1 : 0.4;
    auto *maker = credits.findChild<RoundedPanel *>(QStringLiteral("makerCardWidget"));
    QVERIFY(qAbs(maker->fillColor().alphaF() - other) < 0.01);
}

void TestCreditsFeedback::backToSettings() {
    Fixture f;
    CreditsScreen credits(f.harness.screenContext(), testCredits());
    QSignalSpy back(&credits, &CreditsScreen::backRequested);
    auto *button = credits.findChild<SymbolButton *>(QStringLiteral("backToSettingsButton"));
    QCOMPARE(button->text(), QStringLiteral("Back to Settings"));
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(back.count(), 1);
    QVERIFY(f.harness.opener.opened.isEmpty());
}

void TestCreditsFeedback::builtInCreditsNameEveryoneWithAnId() {
    const CreditsInfo info = CreditsInfo::builtIn();
    QVERIFY(info.developer.tornID.has_value());
    QCOMPARE(info.specialThanks.size(), 3);
    for (const auto &person : info.specialThanks) {
        QVERIFY(person.tornID.has_value());
        QVERIFY(!person.name.isEmpty());
        QVERIFY(person.id != info.developer.id);
    }
    // The company is found through its owner, the maker.
    QCOMPARE(info.companyOwnerID, *info.developer.tornID);
}

void TestCreditsFeedback::feedbackAnswers_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("responded");
    QTest::addColumn<int>("dismissCount");
    QTest::addColumn<QString>("opened");

    QTest::newRow("positive") << QStringLiteral("positiveFeedbackButton")
                              << QStringLiteral("Yes! Leave a review") << true << 0
                              << QStringLiteral("forums.php#/p=threads&f=67&t=");
    QTest::newRow("negative") << QStringLiteral("negativeFeedbackButton")
                              << QStringLiteral("Not really — send feedback") << true << 0
                              << QStringLiteral("mailto:");
    QTest::newRow("not now") << QStringLiteral("dismissFeedbackButton") << QStringLiteral("Not now")
                             << false << 1 << QString();
}

void TestCreditsFeedback::feedbackAnswers() {
    QFETCH(QString, button);
    QFETCH(QString, text);
    QFETCH(bool, responded);
    QFETCH(int, dismissCount);
    QFETCH(QString, opened);
    Fixture f;
    // An hour after the first launch, the next good poll raises the question.
    f.harness.clock.advance(3600);
    QVERIFY(f.harness.refresh());
    QTRY_VERIFY(f.harness.state->showFeedbackPrompt());

    FeedbackPromptView card(f.harness.parts->feedback, *f.harness.settings);
    card.show();
    auto *answer = card.findChild<SymbolButton *>(button);
    QVERIFY(answer);
    QCOMPARE(answer->text(), text);
    QTest::mouseClick(answer, Qt::LeftButton);

    QVERIFY(!f.harness.state->showFeedbackPrompt());
    const auto state = f.harness.state->feedbackState();
    QVERIFY(state.has_value());
    QCOMPARE(state->hasResponded, responded);
    QCOMPARE(state->dismissCount, dismissCount);
    QCOMPARE(state->lastDismissedDate.has_value(), dismissCount > 0);
    if (opened.isEmpty()) {
        QVERIFY(f.harness.opener.opened.isEmpty());
    } else {
        QCOMPARE(f.harness.opener.opened.size(), 1);
        const QString url = f.harness.opener.opened.first().toString();
        const QString expectedStart =
            opened.startsWith(QLatin1String("mailto:")) ? opened : f.site(opened);
        QVERIFY2(url.startsWith(expectedStart), qPrintable(url));
    }
    // The answer is kept.
    QVERIFY(f.harness.settings->document(keys::appFeedbackState).has_value());
    const auto stored =
        decodeAppFeedbackState(*f.harness.settings->document(keys::appFeedbackState));
    QVERIFY(stored.has_value());
    QCOMPARE(stored->hasResponded, responded);
    QCOMPARE(stored->dismissCount, dismissCount);
}

void TestCreditsFeedback::feedbackCardLook_data() {
    QTest::addColumn<bool>("reduce");
    QTest::addColumn<double>("card");
    QTest::addColumn<double>("buttons");
    QTest::newRow("normal") << false << 0.95 << 0.2;
    QTest::newRow("reduce transparency") << true << 1.0 << 0.4;
}

void TestCreditsFeedback::feedbackCardLook() {
    QFETCH(bool, reduce);
    QFETCH(double, card);
    QFETCH(double, buttons);
    Fixture f;
    f.harness.settings->setReduceTransparency(reduce);
    FeedbackPromptView view(f.harness.parts->feedback, *f.harness.settings);
    view.show();
    QCOMPARE(view.width(), 260);
    QVERIFY(qAbs(view.cardColor().alphaF() - card) < 0.01);
    QCOMPARE(view.cardColor().rgb(),
             namedColor(NamedColor::windowBackground, view.palette()).rgb());
    const QList<std::pair<QString, NamedColor>> answers{
        {QStringLiteral("positiveFeedbackButton"), NamedColor::green},
        {QStringLiteral("negativeFeedbackButton"), NamedColor::orange},
    };
    for (const auto &[name, tint] : answers) {
        auto *button = view.findChild<SymbolButton *>(name);
        QVERIFY(qAbs(button->fillColor().alphaF() - buttons) < 0.01);
        QCOMPARE(button->fillColor().rgb(), namedColor(tint, view.palette()).rgb());
        // The answers take the card's full inner width.
        QCOMPARE(button->width(), 260 - 2 * 20);
    }
    QVERIFY(!view.findChild<SymbolButton *>(QStringLiteral("dismissFeedbackButton"))
                 ->fill()
                 .has_value());
}

QTEST_MAIN(TestCreditsFeedback)
#include "tst_creditsfeedback.moc"
