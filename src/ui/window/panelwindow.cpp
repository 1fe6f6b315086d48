#include "ui/window/panelwindow.h"

#include "core/settings/apikeystore.h"
#include "core/settings/settingsstore.h"
#include "core/state/appstate.h"
#include "ui/screens/alertsscreen.h"
#include "ui/screens/feedbackpromptview.h"
#include "ui/screens/settingsscreen.h"
#include "ui/screens/tabscreens.h"
#include "ui/style/theme.h"
#include "ui/style/transparency.h"
#include "ui/widgets/accessiblevalue.h"
#include "ui/widgets/busyindicator.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/overlaybackdrop.h"
#include "ui/widgets/pagestack.h"
#include "ui/widgets/symbolbutton.h"
#include "ui/widgets/tabbutton.h"
#include "ui/widgets/themedlabel.h"
#include "ui/window/keyboardorder.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace quillmere {

namespace {

constexpr int defaultPadding = 16;
constexpr int tabSymbolSize = 14;
constexpr int tabTitleSize = 8;
// Within this long after losing focus, a toggle is the click that took the focus away.
constexpr qint64 focusHideDebounceMs = 300;
// Space kept between the panel and the tray icon.
constexpr int anchorGap = 4;

} // namespace

PanelWindow::PanelWindow(const ScreenContext &context, ApiKeyStore &apiKeys,
                         RequestPermission requestPermission, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_state(context.state)
    , m_apiKeys(apiKeys)
    , m_requestPermission(std::move(requestPermission))
    , m_popup(placesItself(QGuiApplication::platformName())) {
    setObjectName(QStringLiteral("panelWindow"));
    setWindowTitle(QStringLiteral("Quillmere"));
    setPopup(m_popup);
    setFixedWidth(panelWidth);
    setAutoFillBackground(true);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    m_column = new QWidget(this);
    m_column->setObjectName(QStringLiteral("mainColumnWidget"));
    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    outer->addWidget(m_column);

    m_route = new PageStack(m_column);
    m_route->setObjectName(QStringLiteral("contentStackedWidget"));
    m_tabsPage = new QWidget(m_route);
    auto *tabs = new QVBoxLayout(m_tabsPage);
    tabs->setContentsMargins(0, 0, 0, 0);
    tabs->setSpacing(0);
    tabs->addWidget(buildHeader());
    tabs->addWidget(buildTabBar());
    tabs->addWidget(new Divider(m_tabsPage));
    m_tabScreens = new PageStack(m_tabsPage);
    m_tabScreens->setObjectName(QStringLiteral("tabScreenStackedWidget"));
    // Each screen is built the first time its tab is shown: a tray app that is never opened
    // builds none.
    m_builtTabScreens.fill(nullptr, qsizetype(allAppTabs.size()));
    tabs->addWidget(m_tabScreens, 1);
    m_route->addWidget(m_tabsPage);

    // The settings screen is built the first time it is needed.
    column->addWidget(m_route, 1);

    auto *footerDivider = new QWidget(m_column);
    auto *dividerLayout = new QVBoxLayout(footerDivider);
    dividerLayout->setContentsMargins(0, 4, 0, 4);
    dividerLayout->addWidget(new Divider(footerDivider));
    column->addWidget(footerDivider);
    column->addWidget(buildFooter());

    buildOverlays();

    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // A popup hides (the tray brings it back). An ordinary window may be all there is of the
    // app, so Escape only minimises it; leaving is what Quit is for.
    connect(escape, &QShortcut::activated, this, [this] {
        if (m_popup)
            hide();
        else
            showMinimized();
    });

    connect(&m_state, &AppState::apiKeyChanged, this, &PanelWindow::updateRoute);
    connect(&m_apiKeys, &ApiKeyStore::readyChanged, this, [this] {
        updateRoute();
        updateOverlays();
    });
    connect(&m_state, &AppState::lastUpdatedChanged, this, [this] {
        updateHeader();
        updateOverlays();
    });
    connect(&m_state, &AppState::isLoadingChanged, this, &PanelWindow::updateOverlays);
    connect(&m_state, &AppState::showFeedbackPromptChanged, this, &PanelWindow::updateOverlays);
    followReduceTransparency(*this, m_context.settings);

    updateRoute();
    updateHeader();
    setCurrentTab(m_currentTab);
    updateOverlays();
}

PanelWindow::~PanelWindow() = default;

bool PanelWindow::placesItself(const QString &platformName) {
    return !platformName.startsWith(QLatin1String("wayland"));
}

QPoint PanelWindow::popupPosition(const QPoint &anchor, const QSize &size, const QRect &available) {
    int x = anchor.x() - size.width() / 2;
    const bool lowerHalf = anchor.y() > available.center().y();
    int y = lowerHalf ? anchor.y() - anchorGap - size.height() : anchor.y() + anchorGap;
    x = std::clamp(x, available.left(),
                   std::max(available.left(), available.right() + 1 - size.width()));
    y = std::clamp(y, available.top(),
                   std::max(available.top(), available.bottom() + 1 - size.height()));
    return {x, y};
}

void PanelWindow::setPopup(bool popup) {
    m_popup = popup;
    if (popup)
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    else
        setWindowFlags(Qt::Window);
    // Qt clears this for a tool window and does not give it back to an ordinary one. Without a
    // tray the ordinary window is all there is of the app, so closing it must end the app.
    setAttribute(Qt::WA_QuitOnClose, !popup);
}

QWidget *PanelWindow::buildHeader() {
    m_header = new QWidget(m_tabsPage);
    m_header->setObjectName(QStringLiteral("headerWidget"));
    auto *layout = new QHBoxLayout(m_header);
    layout->setContentsMargins(defaultPadding, 8, defaultPadding, 0);
    m_updatedLabel =
        new ThemedLabel(QString(), FontRole::caption2, NamedColor::secondary, m_header);
    m_updatedLabel->setObjectName(QStringLiteral("updatedLabel"));
    layout->addWidget(m_updatedLabel);
    layout->addStretch(1);
    m_badgeLabel = new ThemedLabel(QString(), FontRole::caption2, NamedColor::orange, m_header);
    m_badgeLabel->setObjectName(QStringLiteral("headerBadgeLabel"));
    m_badgeLabel->setFontRole(FontRole::caption2, QFont::Bold);
    m_badgeLabel->hide();
    layout->addWidget(m_badgeLabel);
    m_alertsButton = new SymbolButton(QString(), m_header);
    m_alertsButton->setObjectName(QStringLiteral("recentAlertsButton"));
    m_alertsButton->setSymbol(QStringLiteral("bell.fill"), 12, NamedColor::secondary);
    m_alertsButton->setPadding({2, 2, 2, 2});
    m_alertsButton->setFocusPolicy(Qt::TabFocus);
    m_alertsButton->setAccessibleName(QStringLiteral("Recent Alerts"));
    m_alertsButton->setAccessibleDescription(QStringLiteral("What fired and what comes next"));
    m_alertsButton->setToolTip(QStringLiteral("Recent Alerts"));
    connect(m_alertsButton, &SymbolButton::clicked, this, [this] { setShowAlerts(true); });
    layout->addWidget(m_alertsButton);
    return m_header;
}

QWidget *PanelWindow::buildTabBar() {
    m_tabBar = new QWidget(m_tabsPage);
    m_tabBar->setObjectName(QStringLiteral("tabBarWidget"));
    makeValueAccessible(*m_tabBar, QAccessible::PageTabList);
    m_tabBar->setAccessibleName(QStringLiteral("Tabs"));
    auto *layout = new QHBoxLayout(m_tabBar);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(4);
    for (AppTab tab : allAppTabs) {
        auto *button = new TabButton(toString(tab), m_tabBar);
        button->setObjectName(toString(tab).toLower() + QStringLiteral("TabButton"));
        button->setArrangement(SymbolButton::Arrangement::symbolAbove);
        button->setSymbol(icon(tab), tabSymbolSize);
        button->setFontPixelSize(tabTitleSize);
        button->setSpacing(2);
        button->setPadding({0, 6, 0, 6});
        button->setCornerRadius(6);
        // Equal shares of the width, whatever the titles.
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        connect(button, &SymbolButton::clicked, this, [this, tab] { setCurrentTab(tab); });
        layout->addWidget(button, 1);
        m_tabButtons.append(button);
    }
    return m_tabBar;
}

QWidget *PanelWindow::buildFooter() {
    auto *footer = new QWidget(m_column);
    footer->setObjectName(QStringLiteral("footerWidget"));
    auto *layout = new QHBoxLayout(footer);
    layout->setContentsMargins(defaultPadding, 0, defaultPadding, 8);
    const auto footerButton = [footer](const QString &text, const QString &name) {
        auto *button = new SymbolButton(text, footer);
        button->setObjectName(name);
        button->setFontRole(FontRole::caption);
        button->setTextColor(NamedColor::secondary);
        button->setPadding({2, 2, 2, 2});
        return button;
    };
    m_settingsButton = footerButton(QStringLiteral("Settings"), QStringLiteral("settingsButton"));
    connect(m_settingsButton, &SymbolButton::clicked, this, [this] {
        // From the alerts screen it leads back to the tabs.
        if (m_showAlerts && !m_showSettings)
            setShowAlerts(false);
        else
            setShowSettings(!m_showSettings);
    });
    layout->addWidget(m_settingsButton);
    layout->addStretch(1);
    m_quitButton = footerButton(QStringLiteral("Quit"), QStringLiteral("quitButton"));
    connect(m_quitButton, &SymbolButton::clicked, this, [this] {
        Q_EMIT quitRequested();
        QCoreApplication::quit();
    });
    layout->addWidget(m_quitButton);
    return footer;
}

void PanelWindow::buildOverlays() {
    m_loadingOverlay =
        new OverlayBackdrop(TintRole::loadingBackdrop, this, OverlayBackdrop::Material::blurred);
    m_loadingOverlay->setObjectName(QStringLiteral("loadingOverlayWidget"));
    auto *loading = m_loadingOverlay->contentLayout();
    loading->setSpacing(12);
    loading->addWidget(new BusyIndicator(32, m_loadingOverlay), 0, Qt::AlignHCenter);
    loading->addWidget(new ThemedLabel(QStringLiteral("Loading Torn Data..."), FontRole::caption,
                                       NamedColor::secondary, m_loadingOverlay),
                       0, Qt::AlignHCenter);

    // Created second, so it lies above the loading overlay.
    m_feedbackOverlay = new OverlayBackdrop(TintRole::feedbackBackdrop, this);
    m_feedbackOverlay->setObjectName(QStringLiteral("feedbackOverlayWidget"));
    // Its card waits for the one time the question is asked.
}

void PanelWindow::setCurrentTab(AppTab tab) {
    m_currentTab = tab;
    m_tabScreens->setCurrentWidget(tabScreen(tab));
    updateTabButtons();
}

QWidget *PanelWindow::tabScreen(AppTab tab) {
    const auto index = std::find(allAppTabs.begin(), allAppTabs.end(), tab) - allAppTabs.begin();
    QWidget *&screen = m_builtTabScreens[index];
    if (!screen) {
        screen = createTabScreen(tab, m_context, m_tabScreens);
        m_tabScreens->addWidget(screen);
    }
    return screen;
}

void PanelWindow::setShowSettings(bool show) {
    m_showSettings = show;
    if (show)
        m_showAlerts = false;
    updateRoute();
}

void PanelWindow::setShowAlerts(bool show) {
    m_showAlerts = show;
    if (show)
        m_showSettings = false;
    updateRoute();
}

bool PanelWindow::isShowingAlertsScreen() const {
    return m_alerts && m_route->currentWidget() == m_alerts;
}

bool PanelWindow::isShowingSettingsScreen() const {
    return m_settings && m_route->currentWidget() == m_settings;
}

void PanelWindow::setHeaderBadge(const QString &text) {
    m_badgeLabel->setText(text);
    m_badgeLabel->setVisible(!text.isEmpty());
}

void PanelWindow::updateRoute() {
    const bool hasKey = m_state.hasApiKey();
    // Until the key store has answered, a stored key may still come: the tabs wait under the
    // loading overlay rather than flash the first-run screen.
    const bool noKey = m_apiKeys.isReady() && !hasKey;
    if (m_showSettings || noKey) {
        if (!m_settings) {
            m_settings = new SettingsScreen(m_context, m_apiKeys, std::nullopt, m_route);
            m_route->addWidget(m_settings);
        }
        m_route->setCurrentWidget(m_settings);
    } else if (m_showAlerts) {
        if (!m_alerts) {
            m_alerts = new AlertsScreen(m_context, m_route);
            m_route->addWidget(m_alerts);
        }
        m_route->setCurrentWidget(m_alerts);
    } else {
        m_route->setCurrentWidget(m_tabsPage);
    }
    m_settingsButton->setVisible(hasKey);
    m_settingsButton->setText(m_showSettings || m_showAlerts ? QStringLiteral("Back")
                                                             : QStringLiteral("Settings"));
}

void PanelWindow::updateHeader() {
    const QDateTime updated = m_state.lastUpdated();
    m_updatedLabel->setVisible(updated.isValid());
    if (updated.isValid()) {
        m_updatedLabel->setText(
            QStringLiteral("Updated: ") +
            QLocale().toString(updated.toLocalTime().time(), QLocale::ShortFormat));
    }
}

void PanelWindow::updateOverlays() {
    // The loading overlay only covers the wait for the very first data.
    const bool loading =
        (!m_apiKeys.isReady() || m_state.isLoading()) && !m_state.lastUpdated().isValid();
    m_loadingOverlay->setVisible(loading);
    m_column->setEnabled(!loading);
    const bool asking = m_state.showFeedbackPrompt();
    if (asking && !m_feedbackPrompt) {
        m_feedbackPrompt =
            new FeedbackPromptView(m_context.feedback, m_context.settings, m_feedbackOverlay);
        m_feedbackOverlay->contentLayout()->addWidget(m_feedbackPrompt, 0, Qt::AlignCenter);
    }
    m_feedbackOverlay->setVisible(asking);
    m_loadingOverlay->raise();
    m_feedbackOverlay->raise();
    // The overlays lie outside the layout; the window must still be tall enough for the card.
    fitToContent();
}

void PanelWindow::updateTabButtons() {
    for (qsizetype i = 0; i < m_tabButtons.size(); ++i)
        m_tabButtons.at(i)->setSelected(allAppTabs.at(size_t(i)) == m_currentTab);
}

void PanelWindow::showNear(const QPoint &anchor) {
    m_anchor = anchor;
    fitToContent();
    if (m_popup) {
        QScreen *target = QGuiApplication::screenAt(anchor);
        if (!target)
            target = QGuiApplication::primaryScreen();
        if (target)
            move(popupPosition(anchor, size(), target->availableGeometry()));
    }
    show();
    raise();
    activateWindow();
}

void PanelWindow::toggleNear(const QPoint &anchor) {
    // An ordinary window behind others is brought forward, not hidden.
    if (isVisible() && (m_popup || isActiveWindow())) {
        hide();
        return;
    }
    if (m_sinceFocusHide.isValid() && m_sinceFocusHide.elapsed() < focusHideDebounceMs)
        return;
    showNear(anchor);
}

void PanelWindow::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Each time the content appears: a fresh poll, then permission, then the release check.
    if (!event->spontaneous())
        contentAppeared();
}

void PanelWindow::setVisible(bool visible) {
    // Hiding an active window deactivates it on the way, on some platforms before it is hidden;
    // that is no loss of focus to guard against.
    const QScopedValueRollback hiding(m_hidingOnPurpose, !visible || m_hidingOnPurpose);
    QWidget::setVisible(visible);
}

void PanelWindow::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    if (event->spontaneous())
        return;
    ++m_appearance;
    // A hidden panel keeps its widgets but not its native window: the window's backing store
    // alone is a full-size image, held all day for a panel that is mostly closed. Showing it
    // again makes a new one. Queued, so nothing is torn down inside the hide itself.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!isVisible())
                destroy();
        },
        Qt::QueuedConnection);
}

void PanelWindow::contentAppeared() {
    m_state.startPolling();
    QPointer<PanelWindow> self(this);
    const quint64 appearance = ++m_appearance;
    const auto checkUpdates = [self, appearance] {
        if (!self || self->m_appearance != appearance)
            return;
        // The answer may come from anywhere; the check runs on our thread, and only while the
        // window is still there.
        QMetaObject::invokeMethod(
            self.data(),
            [self, appearance] {
                if (self && self->m_appearance == appearance)
                    self->m_state.checkForAppUpdates();
            },
            Qt::QueuedConnection);
    };
    if (m_requestPermission)
        m_requestPermission(checkUpdates);
    else
        checkUpdates();
}

bool PanelWindow::event(QEvent *event) {
    const bool handled = QWidget::event(event);
    switch (event->type()) {
    case QEvent::Resize:
        if (event->spontaneous() && !m_heightsAsked.empty()) {
            const int given = static_cast<QResizeEvent *>(event)->size().height();
            const QScreen *current = screen();
            const bool ours = std::find(m_heightsAsked.begin(), m_heightsAsked.end(), given) !=
                              m_heightsAsked.end();
            if (given < m_heightsAsked.back()) {
                if (current && !ours) {
                    m_heightAllowed = given;
                    m_heightAllowedOn = current->availableGeometry().height();
                }
                // A late echo is put right; a limit is kept from now on.
                QMetaObject::invokeMethod(this, &PanelWindow::fitToContent, Qt::QueuedConnection);
            }
        }
        break;
    case QEvent::LayoutRequest:
        fitToContent();
        break;
    case QEvent::WindowDeactivate:
        if (m_popup && isVisible() && !m_hidingOnPurpose) {
            m_sinceFocusHide.start();
            hide();
        }
        break;
    default:
        break;
    }
    return handled;
}

bool PanelWindow::focusNextPrevChild(bool next) {
    // Tab follows the screen from top to bottom: the header, the tabs, the screen shown (built
    // after the footer, and partly rebuilt as data comes), and the footer last.
    return moveKeyboardFocus(*this, next) || QWidget::focusNextPrevChild(next);
}

void PanelWindow::fitToContent() {
    QLayout *outer = layout();
    if (!outer)
        return;
    outer->activate();
    int wanted = outer->hasHeightForWidth() ? outer->totalHeightForWidth(panelWidth)
                                            : outer->totalSizeHint().height();
    for (const QWidget *overlay :
         {static_cast<QWidget *>(m_loadingOverlay), static_cast<QWidget *>(m_feedbackOverlay)}) {
        if (overlay && !overlay->isHidden())
            wanted = std::max(wanted, overlay->sizeHint().height());
    }
    const QScreen *current = screen() ? screen() : QGuiApplication::primaryScreen();
    if (current) {
        const int available = current->availableGeometry().height();
        wanted = std::min(wanted, available);
        if (m_heightAllowed > 0 && m_heightAllowedOn == available)
            wanted = std::min(wanted, m_heightAllowed);
    }
    wanted = std::max(wanted, outer->totalMinimumSize().height());
    // The last few heights asked, the latest last.
    std::erase(m_heightsAsked, wanted);
    if (m_heightsAsked.size() == 8)
        m_heightsAsked.erase(m_heightsAsked.begin());
    m_heightsAsked.push_back(wanted);
    if (wanted == height())
        return;
    resize(panelWidth, wanted);
    if (m_popup && isVisible() && current) {
        // Stay attached to the tray icon as the content grows or shrinks (a bottom panel opens
        // the popup upwards, so its top edge must move), and on the screen.
        move(popupPosition(m_anchor, size(), current->availableGeometry()));
    }
}

void PanelWindow::paintEvent(QPaintEvent *event) {
    QWidget::paintEvent(event);
    if (!m_popup)
        return;
    // Without a frame the panel needs its own edge against the desktop.
    QPainter painter(this);
    QColor edge = namedColor(NamedColor::primary, palette());
    edge.setAlphaF(0.2f);
    painter.setPen(edge);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace quillmere
