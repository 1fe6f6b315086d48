#include "core/state/appstate.h"
#include "support/appstateharness.h"
#include "ui/screens/settingsscreen.h"
#include "ui/widgets/attackrow.h"
#include "ui/widgets/fitscrollarea.h"
#include "ui/widgets/recentalertrow.h"
#include "ui/widgets/segmentedcontrol.h"
#include "ui/widgets/symbolbutton.h"
#include "ui/widgets/tilebutton.h"
#include "ui/widgets/toggleswitch.h"
#include "ui/window/panelwindow.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QTest>
#include <QTextDocumentFragment>

#include <memory>

using namespace quillmere;
using namespace Qt::Literals::StringLiterals;

namespace {

// Everything assistive technology can read under `node`: names, values and descriptions.
void collectAccessibleTexts(QAccessibleInterface *node, QSet<QString> &texts, int depth = 0) {
    if (!node || depth > 64)
        return;
    for (auto kind : {QAccessible::Name, QAccessible::Value, QAccessible::Description}) {
        const QString text = node->text(kind).simplified();
        if (!text.isEmpty())
            texts.insert(text);
    }
    for (int i = 0; i < node->childCount(); ++i)
        collectAccessibleTexts(node->child(i), texts, depth + 1);
}

QString plain(const QString &text) {
    const QString flat =
        Qt::mightBeRichText(text) ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
    return flat.simplified();
}

// The texts a sighted user reads on screen: every visible label and button caption.
QStringList visibleTexts(const QWidget *root) {
    QStringList texts;
    for (const QLabel *label : root->findChildren<QLabel *>()) {
        if (label->isVisibleTo(root) && !plain(label->text()).isEmpty())
            texts.append(plain(label->text()));
    }
    for (const QAbstractButton *button : root->findChildren<QAbstractButton *>()) {
        if (button->isVisibleTo(root) && !button->text().trimmed().isEmpty())
            texts.append(button->text().simplified());
    }
    for (const SegmentedControl *control : root->findChildren<SegmentedControl *>()) {
        if (control->isVisibleTo(root))
            texts.append(control->labels());
    }
    return texts;
}

// Every visible text of `root` must be readable through the accessibility tree, and every
// button that shows no text must still have a name.
void verifyReadable(QWidget *root, const QString &where) {
    QSet<QString> readable;
    collectAccessibleTexts(QAccessible::queryAccessibleInterface(root), readable);
    QVERIFY2(!readable.isEmpty(), qPrintable(where));
    for (const QString &text : visibleTexts(root)) {
        // A caption that is only a sign (the disclosure arrow) is read by its button's name,
        // which the loop below requires.
        if (std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetterOrNumber(); }))
            continue;
        const bool found = readable.contains(text) ||
                           std::any_of(readable.cbegin(), readable.cend(),
                                       [&](const QString &r) { return r.contains(text); });
        QVERIFY2(found, qPrintable(where + QStringLiteral(": not readable: ") + text));
    }
    for (QAbstractButton *button : root->findChildren<QAbstractButton *>()) {
        if (!button->isVisibleTo(root))
            continue;
        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(button);
        QVERIFY(node);
        QVERIFY2(!node->text(QAccessible::Name).trimmed().isEmpty(),
                 qPrintable(where + QStringLiteral(": unnamed button ") + button->objectName()));
    }
}

// A panel shown over the captured reply.
struct LoadedPanel {
    LoadedPanel() {
        harness.server.setReply(QStringLiteral("user/"),
                                LoopbackReply::fixture(QStringLiteral("user-combined-okay.json")));
        harness.makeState();
        panel = std::make_unique<PanelWindow>(harness.screenContext(), *harness.apiKeys,
                                              PanelWindow::RequestPermission{});
        panel->show();
    }
    // The key read and the first poll over, so that nothing covers the screens.
    bool ready() {
        return QTest::qWaitFor([&] { return harness.apiKeys->isReady(); }) && QTest::qWaitFor([&] {
                   return harness.state->lastUpdated().isValid() && !harness.state->isLoading();
               });
    }
    AppStateHarness harness;
    std::unique_ptr<PanelWindow> panel;
};

// The same, its window active so that focus and keys reach it.
struct ActivePanel : LoadedPanel {
    ActivePanel() { panel->activateWindow(); }
    bool ready() { return QTest::qWaitForWindowActive(panel.get()) && LoadedPanel::ready(); }
};

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyTabIsReadable();
    void settingsAreReadable();
    void segmentsAreRadioButtons();
    void tabsArePageTabsWithASelection();
    void controlsAreNamedByPurpose();
    void arrowKeysMoveTheFocusedSegment();
    void tabFollowsTheScreenTopToBottom_data();
    void tabFollowsTheScreenTopToBottom();
    void enterPressesTheFocusedButton_data();
    void enterPressesTheFocusedButton();
};

void TestAccessibility::everyTabIsReadable() {
    LoadedPanel p;
    QVERIFY(p.ready());
    for (AppTab tab : allAppTabs) {
        p.panel->setCurrentTab(tab);
        QCoreApplication::processEvents();
        verifyReadable(p.panel.get(), toString(tab));
    }
}

void TestAccessibility::settingsAreReadable() {
    AppStateHarness harness;
    harness.makeState();
    QVERIFY(QTest::qWaitFor([&] { return harness.apiKeys->isReady(); }));
    SettingsScreen screen(harness.screenContext(), *harness.apiKeys);
    screen.resize(PanelWindow::panelWidth, 1400);
    screen.show();
    verifyReadable(&screen, QStringLiteral("settings"));
}

void TestAccessibility::segmentsAreRadioButtons() {
    SegmentedControl control({QStringLiteral("15s"), QStringLiteral("30s"), QStringLiteral("2m")});
    control.resize(180, 24);
    control.setCurrentIndex(1);
    int picked = -1;
    connect(&control, &SegmentedControl::activated, this, [&picked](int index) { picked = index; });

    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(&control);
    QVERIFY(node);
    QCOMPARE(node->childCount(), 3);
    QCOMPARE(node->text(QAccessible::Value), QStringLiteral("30s"));
    QAccessibleInterface *last = node->child(2);
    QVERIFY(last);
    QCOMPARE(last->role(), QAccessible::RadioButton);
    QCOMPARE(last->text(QAccessible::Name), QStringLiteral("2m"));
    QVERIFY(!last->state().checked);
    QVERIFY(node->child(1)->state().checked);
    QCOMPARE(node->indexOfChild(last), 2);

    last->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(picked, 2);
    QVERIFY(last->state().checked);
}

void TestAccessibility::tabsArePageTabsWithASelection() {
    LoadedPanel p;
    QVERIFY(p.ready());
    PanelWindow &panel = *p.panel;
    QAccessibleInterface *bar =
        QAccessible::queryAccessibleInterface(panel.findChild<QWidget *>(u"tabBarWidget"_s));
    QVERIFY(bar);
    QCOMPARE(bar->role(), QAccessible::PageTabList);
    QCOMPARE(bar->childCount(), int(allAppTabs.size()));

    for (AppTab chosen : {AppTab::travel, AppTab::watchlist}) {
        // Pressed the way a screen reader presses it.
        QAccessibleInterface *tab = QAccessible::queryAccessibleInterface(
            panel.findChild<QWidget *>(toString(chosen).toLower() + u"TabButton"_s));
        QVERIFY(tab && tab->actionInterface());
        tab->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(panel.currentTab() == chosen);
        for (int i = 0; i < bar->childCount(); ++i) {
            QAccessibleInterface *child = bar->child(i);
            const AppTab shown = allAppTabs.at(size_t(i));
            QCOMPARE(child->role(), QAccessible::PageTab);
            QCOMPARE(child->text(QAccessible::Name), toString(shown));
            QVERIFY(child->state().selectable);
            QCOMPARE(bool(child->state().selected), shown == chosen);
        }
    }
}

namespace {

QString nameOf(QWidget *widget) {
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(widget);
    return node ? node->text(QAccessible::Name) : QString();
}

// Where `widget` sits on the screen as if the visible scroll area were tall enough for all its
// content: what lies below the area moves down by what the area hides.
QRect unscrolledPlace(QWidget *widget, QWidget *window) {
    const auto areas = window->findChildren<FitScrollArea *>();
    for (FitScrollArea *area : areas) {
        if (!area->isVisibleTo(window) || !area->widget())
            continue;
        QWidget *content = area->widget();
        const QPoint viewportTop = area->viewport()->mapTo(window, QPoint());
        if (content->isAncestorOf(widget))
            return {viewportTop + widget->mapTo(content, QPoint()), widget->size()};
        const QRect place(widget->mapTo(window, QPoint()), widget->size());
        if (place.top() >= viewportTop.y() + area->viewport()->height())
            return place.translated(0, content->height() - area->viewport()->height());
        return place;
    }
    return {widget->mapTo(window, QPoint()), widget->size()};
}

// The Tab stops from the focused control on, until the focus comes back round. Each stop must be
// scrolled into view when the focus reaches it.
QList<QWidget *> tabStops(QWidget &window, Qt::Key key = Qt::Key_Tab) {
    QList<QWidget *> stops;
    for (int i = 0; i < 100; ++i) {
        QWidget *focus = QApplication::focusWidget();
        if (!focus || (!stops.isEmpty() && focus == stops.first()))
            break;
        if (!stops.isEmpty()) {
            bool shown = window.rect().contains(focus->mapTo(&window, focus->rect().center()));
            for (QWidget *up = focus->parentWidget(); up; up = up->parentWidget()) {
                if (auto *area = qobject_cast<FitScrollArea *>(up)) {
                    shown = shown && area->viewport()->rect().contains(
                                         focus->mapTo(area->viewport(), focus->rect().center()));
                }
            }
            if (!shown) {
                qWarning("not scrolled into view: %s", qPrintable(focus->objectName()));
                return {};
            }
        }
        stops.append(focus);
        QTest::keyClick(focus, key);
    }
    return stops;
}

} // namespace

void TestAccessibility::controlsAreNamedByPurpose() {
    ActivePanel p;
    QVERIFY(p.ready());
    // Every control a screen reader can land on says what it is for, and no two controls on the
    // same screen share a name (the quick links "Travel" and "Faction" against the tabs).
    const auto checkNames = [](QWidget &root, const QString &where) {
        QStringList names;
        for (QWidget *widget : root.findChildren<QWidget *>()) {
            if (!(widget->focusPolicy() & Qt::TabFocus) || !widget->isVisibleTo(&root) ||
                qobject_cast<FitScrollArea *>(widget))
                continue;
            const QString name = nameOf(widget).trimmed();
            QVERIFY2(!name.isEmpty(), qPrintable(where + u": unnamed "_s + widget->objectName()));
            QVERIFY2(name.size() > 1 || name.at(0).isLetterOrNumber(),
                     qPrintable(where + u": named by a sign: "_s + name));
            QVERIFY2(!names.contains(name), qPrintable(where + u": two controls named "_s + name));
            names.append(name);
        }
    };
    checkNames(*p.panel, u"status"_s);
    if (QTest::currentTestFailed())
        return;

    p.panel->setShowSettings(true);
    QCoreApplication::processEvents();
    checkNames(*p.panel, u"settings"_s);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(nameOf(p.panel->findChild<QLineEdit *>(u"apiKeyLineEdit"_s)), u"Torn API Key"_s);
    QCOMPARE(nameOf(p.panel->findChild<QWidget *>(u"refreshIntervalSegmentedControl"_s)),
             u"Refresh Interval"_s);
    QCOMPARE(nameOf(p.panel->findChild<QWidget *>(u"appearanceSegmentedControl"_s)),
             u"Appearance"_s);
    p.harness.settings->setPreferredBrowser(u"Firefox"_s);
    auto *browser = p.panel->findChild<QComboBox *>(u"preferredBrowserComboBox"_s);
    QCOMPARE(nameOf(browser), u"Preferred Browser"_s);
    QAccessibleInterface *box = QAccessible::queryAccessibleInterface(browser);
    QCOMPARE(box->role(), QAccessible::ComboBox);
    QCOMPARE(box->text(QAccessible::Value), u"Firefox"_s);
    // AT-SPI carries no value text: screen readers read a closed box's choice from its text.
    QAccessibleTextInterface *shown = box->textInterface();
    QVERIFY(shown);
    QCOMPARE(shown->text(0, shown->characterCount()), u"Firefox"_s);
    browser->setCurrentIndex(0);
    QVERIFY(browser->currentText() != u"Firefox"_s);
    QCOMPARE(shown->text(0, shown->characterCount()), browser->currentText());
    p.harness.settings->setPreferredBrowser(u"Firefox"_s);
    // Still opens its list for a screen reader, whose choices are readable.
    QVERIFY(box->actionInterface());
    box->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    QVERIFY(QTest::qWaitFor([&] { return browser->view()->isVisible(); }));
    QVERIFY(box->state().expanded);
    QCOMPARE(box->childCount(), 1);
    QAccessibleInterface *list = box->child(0);
    QVERIFY(list);
    QCOMPARE(box->indexOfChild(list), 0);
    QCOMPARE(list->object(), static_cast<QObject *>(browser->view()));
    browser->hidePopup();
    auto *arrow = p.panel->findChild<SymbolButton *>(u"apiUsageArrowButton"_s);
    QCOMPARE(nameOf(arrow), u"Show API Data Usage"_s);
    QAccessible::queryAccessibleInterface(arrow)->actionInterface()->doAction(
        QAccessibleActionInterface::pressAction());
    QVERIFY(p.panel->findChild<QWidget *>(u"apiUsageContentWidget"_s)->isVisibleTo(p.panel.get()));
    QCOMPARE(nameOf(arrow), u"Hide API Data Usage"_s);
}

void TestAccessibility::arrowKeysMoveTheFocusedSegment() {
    ActivePanel p;
    QVERIFY(p.ready());
    p.panel->setShowSettings(true);
    auto *picker = p.panel->findChild<SegmentedControl *>(u"appearanceSegmentedControl"_s);
    picker->setFocus(Qt::TabFocusReason);
    QVERIFY(picker->hasFocus());
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(picker);
    // The focus is on the chosen segment, so moving the choice moves what is announced.
    for (int expected : {0, 1, 2}) {
        if (expected > 0)
            QTest::keyClick(picker, Qt::Key_Right);
        QCOMPARE(picker->currentIndex(), expected);
        QAccessibleInterface *focused = node->focusChild();
        QVERIFY(focused);
        QCOMPARE(node->indexOfChild(focused), expected);
        QCOMPARE(focused->text(QAccessible::Name), picker->labels().at(expected));
        for (int i = 0; i < node->childCount(); ++i) {
            QVERIFY(node->child(i)->state().focusable);
            QCOMPARE(bool(node->child(i)->state().focused), i == expected);
        }
    }
}

void TestAccessibility::tabFollowsTheScreenTopToBottom_data() {
    QTest::addColumn<bool>("settings");
    QTest::newRow("status") << false;
    QTest::newRow("settings") << true;
}

void TestAccessibility::tabFollowsTheScreenTopToBottom() {
    QFETCH(bool, settings);
    ActivePanel p;
    QVERIFY(p.ready());
    // Other tabs built after the footer, and the settings screen, must still come before it.
    p.panel->setCurrentTab(AppTab::money);
    p.panel->setCurrentTab(AppTab::status);
    p.panel->setShowSettings(settings);
    QCoreApplication::processEvents();
    // The header's bell is the first stop over the tabs.
    p.panel->findChild<QWidget *>(u"recentAlertsButton"_s)->setFocus(Qt::TabFocusReason);
    if (settings)
        p.panel->findChild<QWidget *>(u"apiKeyLineEdit"_s)->setFocus(Qt::TabFocusReason);

    const QList<QWidget *> forward = tabStops(*p.panel);
    QVERIFY(forward.size() > 4);
    QWidget *window = p.panel.get();
    for (QWidget *stop : forward)
        QVERIFY2(!qobject_cast<FitScrollArea *>(stop), "the scroll area took the focus");
    for (qsizetype i = 1; i < forward.size(); ++i) {
        const QRect before = unscrolledPlace(forward.at(i - 1), window);
        const QRect now = unscrolledPlace(forward.at(i), window);
        // Further down, or further along the same row.
        const bool sameRow = now.top() < before.bottom() && before.top() < now.bottom();
        QVERIFY2(sameRow ? now.left() > before.left() : now.top() >= before.bottom(),
                 qPrintable(nameOf(forward.at(i - 1)) + u" then "_s + nameOf(forward.at(i))));
    }
    QCOMPARE(forward.last()->objectName(), u"quitButton"_s);
    QCOMPARE(forward.at(forward.size() - 2)->objectName(), u"settingsButton"_s);
    // One stop per action: the arrow beside "API Data Usage" does what the title does.
    if (settings) {
        QWidget *title = p.panel->findChild<QWidget *>(u"apiUsageDisclosureButton"_s);
        QVERIFY(forward.contains(title));
        QVERIFY(!forward.contains(p.panel->findChild<QWidget *>(u"apiUsageArrowButton"_s)));
    }

    // Shift+Tab walks the same stops backwards.
    forward.first()->setFocus(Qt::TabFocusReason);
    QList<QWidget *> backward = tabStops(*p.panel, Qt::Key_Backtab);
    QCOMPARE(backward.size(), forward.size());
    std::reverse(backward.begin() + 1, backward.end());
    QCOMPARE(backward, forward);
}

void TestAccessibility::enterPressesTheFocusedButton_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("key");
    for (const QString &kind :
         {u"symbol"_s, u"tile"_s, u"switch"_s, u"attack row"_s, u"alert row"_s}) {
        QTest::addRow("%s, Return", qPrintable(kind)) << kind << int(Qt::Key_Return);
        QTest::addRow("%s, keypad Enter", qPrintable(kind)) << kind << int(Qt::Key_Enter);
        QTest::addRow("%s, Space", qPrintable(kind)) << kind << int(Qt::Key_Space);
    }
}

void TestAccessibility::enterPressesTheFocusedButton() {
    QFETCH(QString, kind);
    QFETCH(int, key);
    std::unique_ptr<QAbstractButton> button;
    if (kind == u"symbol"_s)
        button = std::make_unique<SymbolButton>(u"Refill"_s);
    else if (kind == u"tile"_s)
        button = std::make_unique<TileButton>(TileButton::Direction::row,
                                              ThemeFill::solid(NamedColor::blue), 4);
    else if (kind == u"attack row"_s)
        button = std::make_unique<AttackRow>();
    else if (kind == u"alert row"_s)
        button = std::make_unique<RecentAlertRow>();
    else
        button = std::make_unique<ToggleSwitch>();
    int clicks = 0;
    connect(button.get(), &QAbstractButton::clicked, this, [&clicks] { ++clicks; });
    button->show();
    const Qt::KeyboardModifiers modifiers =
        key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
    QTest::keyClick(button.get(), Qt::Key(key), modifiers);
    QCOMPARE(clicks, 1);
    if (kind == u"switch"_s)
        QVERIFY(button->isChecked());

    // With a modifier Enter is someone else's shortcut, and a disabled button takes nothing.
    if (key != Qt::Key_Space)
        QTest::keyClick(button.get(), Qt::Key(key), modifiers | Qt::ControlModifier);
    button->setEnabled(false);
    QTest::keyClick(button.get(), Qt::Key(key), modifiers);
    QCOMPARE(clicks, 1);
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
