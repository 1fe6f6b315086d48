#include "core/settings/settingsstore.h"
#include "core/state/appstate.h"
#include "support/accountreplies.h"
#include "support/appstateharness.h"
#include "support/userreply.h"
#include "ui/screens/settingsscreen.h"
#include "ui/style/appearance.h"
#include "ui/style/contrast.h"
#include "ui/widgets/clampedlabel.h"
#include "ui/widgets/overlaybackdrop.h"
#include "ui/widgets/segmentedcontrol.h"
#include "ui/widgets/symbolbutton.h"
#include "ui/widgets/themedlabel.h"
#include "ui/window/panelwindow.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTest>

#include <cmath>
#include <functional>
#include <memory>

using namespace quillmere;
using namespace Qt::Literals::StringLiterals;

Q_DECLARE_METATYPE(quillmere::AppearanceMode)

namespace {

// Every text drawn in `window` as it is on screen now: the colour each widget draws its text in,
// against the background pixel just beside the glyphs in the rendered window.
class TextScan {
public:
    explicit TextScan(QWidget &window)
        : m_window(window)
        , m_image(window.grab().toImage()) {
        // An overlay hides what lies under it; only its own texts are on screen then.
        for (auto *overlay : window.findChildren<OverlayBackdrop *>()) {
            if (overlay->isVisibleTo(&window))
                m_scope = overlay;
        }
    }

    // Failures as "where: text (ratio)".
    QStringList failures() {
        const QWidget *root = m_scope ? m_scope : &m_window;
        for (ThemedLabel *label : root->findChildren<ThemedLabel *>()) {
            if (shows(label, label->text()))
                check(label, label->text(), label->textColor(), QPoint(0, 0));
        }
        for (ClampedLabel *label : root->findChildren<ClampedLabel *>()) {
            if (shows(label, label->fullText()))
                check(label, label->fullText(), label->drawnTextColor(), QPoint(0, 0));
        }
        for (SymbolButton *button : root->findChildren<SymbolButton *>()) {
            if (shows(button, button->text()))
                check(button, button->text(), button->drawnTextColor(),
                      QPoint(button->width() / 2, 1));
        }
        for (SegmentedControl *control : root->findChildren<SegmentedControl *>()) {
            if (!shows(control, control->labels().join(QString())))
                continue;
            for (int i = 0; i < control->labels().size(); ++i) {
                const QRect segment = control->segmentRect(i);
                check(control, control->labels().at(i), control->segmentTextColor(i),
                      segment.topLeft() + QPoint(4, 4));
            }
        }
        return m_failures;
    }
    int checked() const { return m_checked; }

private:
    bool shows(QWidget *widget, const QString &text) const {
        return !text.trimmed().isEmpty() && widget->isVisibleTo(&m_window) && widget->isEnabled();
    }

    void check(QWidget *widget, const QString &text, const QColor &colour, const QPoint &beside) {
        const QPoint at = widget->mapTo(&m_window, beside);
        // Scrolled out of sight: not on screen now.
        if (!m_image.rect().contains(at) || !widget->visibleRegion().contains(beside))
            return;
        const QColor background = m_image.pixelColor(at);
        const double ratio = contrastRatio(composited(colour, background), background);
        ++m_checked;
        if (ratio < minimumTextContrast) {
            m_failures.append(u"%1 \"%2\" %3 on %4: %5"_s
                                  .arg(widget->objectName(), text, colour.name(), background.name())
                                  .arg(ratio, 0, 'f', 2));
        }
    }

    QWidget &m_window;
    QImage m_image;
    QWidget *m_scope = nullptr;
    QStringList m_failures;
    int m_checked = 0;
};

struct Scene {
    using Reply = std::function<UserReply(const QDateTime &now)>;
    explicit Scene(
        bool reduce, const Reply &reply = [](const QDateTime &) { return UserReply::combined(); }) {
        harness.server.setReply(u"user/"_s,
                                LoopbackReply::json(reply(harness.clock.now()).bytes()));
        harness.server.setReply(u"faction/"_s, LoopbackReply::json(factionReply(7, 10, 30)));
        harness.makeState();
        harness.settings->setReduceTransparency(reduce);
        panel = std::make_unique<PanelWindow>(harness.screenContext(), *harness.apiKeys,
                                              [](const std::function<void()> &done) { done(); });
        panel->show();
    }
    bool loaded() {
        return QTest::qWaitFor([this] {
            return harness.state->lastUpdated().isValid() && !harness.state->isLoading();
        });
    }
    AppStateHarness harness;
    std::unique_ptr<PanelWindow> panel;
};

} // namespace

class TestContrast : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void cleanup() { applyAppearance(*qApp, AppearanceMode::system); }
    void everyTextReadsOnItsBackground_data();
    void everyTextReadsOnItsBackground();
    void accentFilledControlsKeepWhiteText_data();
    void accentFilledControlsKeepWhiteText();
    void luminanceFollowsTheSrgbCurve_data();
    void luminanceFollowsTheSrgbCurve();
};

void TestContrast::luminanceFollowsTheSrgbCurve_data() {
    QTest::addColumn<QColor>("unit");
    QTest::newRow("red") << QColor(1, 0, 0);
    QTest::newRow("green") << QColor(0, 1, 0);
    QTest::newRow("blue") << QColor(0, 0, 1);
    QTest::newRow("grey") << QColor(1, 1, 1);
}

// Every 8-bit level, against the sRGB formula as written; and the known edge of WCAG's 4.5:1 on
// white, between #767676 (4.54) and #777777 (4.48).
void TestContrast::luminanceFollowsTheSrgbCurve() {
    QFETCH(QColor, unit);
    const auto curve = [](double c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    for (int level = 0; level <= 255; ++level) {
        const QColor color(unit.red() * level, unit.green() * level, unit.blue() * level);
        const double expected = 0.2126 * curve(color.redF()) + 0.7152 * curve(color.greenF()) +
                                0.0722 * curve(color.blueF());
        QVERIFY2(std::abs(relativeLuminance(color) - expected) <= 1e-12 * expected,
                 qPrintable(QString::number(level)));
    }
    QVERIFY(contrastRatio(QColor(0x76, 0x76, 0x76), Qt::white) >= 4.5);
    QVERIFY(contrastRatio(QColor(0x77, 0x77, 0x77), Qt::white) < 4.5);
}

void TestContrast::everyTextReadsOnItsBackground_data() {
    QTest::addColumn<AppearanceMode>("mode");
    QTest::addColumn<bool>("reduce");
    QTest::newRow("light") << AppearanceMode::light << false;
    QTest::newRow("light, reduce transparency") << AppearanceMode::light << true;
    QTest::newRow("dark") << AppearanceMode::dark << false;
    QTest::newRow("dark, reduce transparency") << AppearanceMode::dark << true;
}

void TestContrast::everyTextReadsOnItsBackground() {
    QFETCH(AppearanceMode, mode);
    QFETCH(bool, reduce);
    applyAppearance(*qApp, mode);
    QStringList failures;
    int checked = 0;
    const auto scan = [&](QWidget &window, const QString &where) {
        QApplication::processEvents();
        TextScan texts(window);
        for (const QString &failure : texts.failures())
            failures.append(where + u": "_s + failure);
        checked += texts.checked();
    };

    {
        // Waiting for the first reply: the loading overlay.
        Scene s(reduce);
        s.harness.setRequestTimeout(std::chrono::minutes(1));
        s.harness.server.setReply(
            u"user/"_s, LoopbackReply::withBehaviour(LoopbackReply::Behaviour::NeverAnswer));
        QVERIFY(QTest::qWaitFor([&] { return s.harness.state->isLoading(); }));
        scan(*s.panel, u"loading"_s);
    }
    {
        // Every tinted part of the status tab at once: a chain about to break, jail, mail,
        // events; then the other tabs.
        Scene s(reduce, [](const QDateTime &now) {
            return UserReply::combined().events(3, now).messages(2).chain(7, 10, 30).status(
                u"Jail"_s, now.toSecsSinceEpoch() + 600);
        });
        QVERIFY(s.loaded());
        for (AppTab tab : allAppTabs) {
            s.panel->setCurrentTab(tab);
            scan(*s.panel, toString(tab));
        }
        s.harness.server.setReply(u"user/"_s, LoopbackReply::json(accountUserReply()));
        QVERIFY(s.harness.refresh());
        s.panel->setCurrentTab(AppTab::attacks);
        scan(*s.panel, u"attacks with a history"_s);
        s.panel->setCurrentTab(AppTab::money);
        scan(*s.panel, u"money with holdings"_s);
    }
    for (int seconds : {120, 1800}) {
        // A chain a little and a lot further from breaking: orange and green.
        Scene s(reduce, [seconds](const QDateTime &) {
            return UserReply::combined().chain(7, 10, seconds);
        });
        QVERIFY(s.loaded());
        scan(*s.panel, u"chain %1 s"_s.arg(seconds));
    }
    {
        Scene s(reduce,
                [](const QDateTime &) { return UserReply::combined().abroad(u"Mexico"_s); });
        QVERIFY(s.loaded());
        scan(*s.panel, u"status abroad"_s);
        s.panel->setCurrentTab(AppTab::travel);
        scan(*s.panel, u"travel abroad"_s);
    }
    {
        Scene s(reduce, [](const QDateTime &now) {
            return UserReply::combined().flying(u"Japan"_s, now, 600, 1800);
        });
        QVERIFY(s.loaded());
        scan(*s.panel, u"status flying"_s);
        s.panel->setCurrentTab(AppTab::travel);
        scan(*s.panel, u"travel flying"_s);
    }
    {
        // The feedback card over the tabs.
        Scene s(reduce);
        s.harness.clock.advance(3600);
        QVERIFY(s.loaded());
        QVERIFY(QTest::qWaitFor([&] { return s.harness.state->showFeedbackPrompt(); }));
        scan(*s.panel, u"feedback"_s);
    }
    {
        // The whole settings screen, tall enough not to scroll, with an update offered.
        Scene s(reduce);
        QVERIFY(s.loaded());
        SettingsScreen settings(s.harness.screenContext(), *s.harness.apiKeys);
        settings.findChild<SymbolButton *>(u"apiUsageDisclosureButton"_s)->click();
        settings.resize(PanelWindow::panelWidth, 2400);
        settings.show();
        QApplication::processEvents();
        settings.resize(PanelWindow::panelWidth, settings.sizeHint().height());
        scan(settings, u"settings"_s);
        s.panel->setShowSettings(true);
        scan(*s.panel, u"settings in the panel"_s);
    }
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u"\n"_s)));
    // The scan saw the screens, not an empty window.
    QVERIFY2(checked > 150, qPrintable(QString::number(checked)));
}

void TestContrast::accentFilledControlsKeepWhiteText_data() {
    QTest::addColumn<AppearanceMode>("mode");
    QTest::newRow("light") << AppearanceMode::light;
    QTest::newRow("dark") << AppearanceMode::dark;
}

// The prominent button and the selected segments keep their white text: the fill under it is a
// shade white reads on, as rendered.
void TestContrast::accentFilledControlsKeepWhiteText() {
    QFETCH(AppearanceMode, mode);
    applyAppearance(*qApp, mode);
    Scene s(false);
    QVERIFY(s.loaded());
    SettingsScreen settings(s.harness.screenContext(), *s.harness.apiKeys);
    settings.resize(PanelWindow::panelWidth, 2400);
    settings.show();
    settings.findChild<QLineEdit *>(u"apiKeyLineEdit"_s)->setText(u"typed"_s);
    QApplication::processEvents();
    const QImage image = settings.grab().toImage();
    const QColor white(Qt::white);
    const auto fillAt = [&](QWidget *widget, const QPoint &inside) {
        return image.pixelColor(widget->mapTo(&settings, inside));
    };
    auto *save = settings.findChild<SymbolButton *>(u"saveKeyButton"_s);
    QVERIFY(save && save->isEnabled());
    QCOMPARE(save->drawnTextColor(), white);
    const QColor saveFill = fillAt(save, QPoint(4, save->height() / 2));
    QVERIFY2(contrastRatio(white, saveFill) >= minimumTextContrast, qPrintable(saveFill.name()));
    const QList<SegmentedControl *> pickers = settings.findChildren<SegmentedControl *>();
    QVERIFY(pickers.size() >= 2);
    for (SegmentedControl *picker : pickers) {
        const int current = picker->currentIndex();
        QVERIFY2(current >= 0, qPrintable(picker->objectName()));
        QCOMPARE(picker->segmentTextColor(current), white);
        const QRect segment = picker->segmentRect(current);
        const QColor fill = fillAt(picker, QPoint(segment.left() + 4, segment.center().y()));
        QVERIFY2(contrastRatio(white, fill) >= minimumTextContrast,
                 qPrintable(picker->objectName() + u" "_s + fill.name()));
    }
}

QTEST_MAIN(TestContrast)
#include "tst_contrast.moc"
