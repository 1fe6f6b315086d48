#include "core/state/appstate.h"
#include "support/appstateharness.h"
#include "ui/screens/settingsscreen.h"
#include "ui/widgets/segmentedcontrol.h"
#include "ui/widgets/symbolbutton.h"
#include "ui/window/panelwindow.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QSet>
#include <QTest>
#include <QTextDocumentFragment>

#include <memory>

using namespace quillmere;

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

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyTabIsReadable();
    void settingsAreReadable();
    void segmentsAreRadioButtons();
};

void TestAccessibility::everyTabIsReadable() {
    AppStateHarness harness;
    harness.server.setReply(QStringLiteral("user/"),
                            LoopbackReply::fixture(QStringLiteral("user-combined-okay.json")));
    harness.makeState();
    PanelWindow panel(harness.screenContext(), *harness.apiKeys, {});
    panel.show();
    QVERIFY(QTest::qWaitFor([&] { return harness.apiKeys->isReady(); }));
    QVERIFY(QTest::qWaitFor(
        [&] { return harness.state->lastUpdated().isValid() && !harness.state->isLoading(); }));
    for (AppTab tab : allAppTabs) {
        panel.setCurrentTab(tab);
        QCoreApplication::processEvents();
        verifyReadable(&panel, toString(tab));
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

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
