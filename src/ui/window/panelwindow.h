#pragma once

#include "core/model/apptab.h"
#include "ui/screens/screencontext.h"

#include <QElapsedTimer>
#include <QList>
#include <QWidget>

#include <functional>
#include <vector>

class QBoxLayout;

namespace quillmere {

class AlertsScreen;
class ApiKeyStore;
class AppState;
class FeedbackPromptView;
class OverlayBackdrop;
class PageStack;
class SettingsScreen;
class SymbolButton;
class TabButton;
class ThemedLabel;
class UrlOpener;

// The window that opens from the tray: header with the last update time, the six tab buttons,
// the selected tab's screen (or the settings), the footer, and the loading and feedback overlays.
// Where a window may place itself (X11) it is a frameless panel next to the tray icon that hides
// when it loses focus; elsewhere (Wayland) an ordinary small window.
class PanelWindow final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PanelWindow)
public:
    // Asks for notification permission and calls `done` once answered.
    using RequestPermission = std::function<void(std::function<void()> done)>;

    static constexpr int panelWidth = 320;

    PanelWindow(const ScreenContext &context, ApiKeyStore &apiKeys,
                RequestPermission requestPermission, QWidget *parent = nullptr);
    ~PanelWindow() override;

    // False on Wayland, where a window cannot choose its position.
    static bool placesItself(const QString &platformName);
    // Top-left corner for a panel of `size` opened from `anchor` (the tray icon): centred under
    // the anchor, or above it when the anchor is in the lower half, and kept on `available`.
    static QPoint popupPosition(const QPoint &anchor, const QSize &size, const QRect &available);

    bool isPopup() const { return m_popup; }
    // Popup mode is chosen from the platform; without any tray the window must stay an ordinary
    // one (a popup hidden by a focus change could never be brought back). Changing the mode
    // hides the window.
    void setPopup(bool popup);
    void showNear(const QPoint &anchor);
    // Shows near the anchor, or hides when shown (a click on the tray icon).
    void toggleNear(const QPoint &anchor);

    AppTab currentTab() const { return m_currentTab; }
    void setCurrentTab(AppTab tab);
    bool showSettings() const { return m_showSettings; }
    void setShowSettings(bool show);
    // True when the settings screen stands in for the tabs (settings opened, or no key yet).
    bool isShowingSettingsScreen() const;
    bool showAlerts() const { return m_showAlerts; }
    // The alerts screen (what comes next, what fired) in place of the tabs; built when first
    // shown.
    void setShowAlerts(bool show);
    bool isShowingAlertsScreen() const;
    // A word beside the update time that says what kind of run this is ("Demo").
    void setHeaderBadge(const QString &text);
    void setVisible(bool visible) override;

Q_SIGNALS:
    // Quit was pressed; the application is asked to quit as well.
    void quitRequested();

protected:
    bool event(QEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildTabBar();
    QWidget *buildFooter();
    void buildOverlays();

    void contentAppeared();
    void updateRoute();
    void updateHeader();
    void updateOverlays();
    void updateTabButtons();
    void fitToContent();

    // The screen under the tab, built the first time it is shown.
    QWidget *tabScreen(AppTab tab);

    ScreenContext m_context;
    AppState &m_state;
    ApiKeyStore &m_apiKeys;
    RequestPermission m_requestPermission;
    QPoint m_anchor;
    bool m_popup = false;
    AppTab m_currentTab = AppTab::status;
    bool m_showSettings = false;
    bool m_showAlerts = false;
    // A click on the tray icon first takes focus away (hiding the panel), then toggles it; that
    // click must not reopen the panel at once.
    QElapsedTimer m_sinceFocusHide;
    bool m_hidingOnPurpose = false;
    // Counts appearances; the permission-then-release-check of an appearance that has since
    // ended (the panel was hidden) is dropped.
    quint64 m_appearance = 0;
    // The tallest the window system let the window be (a compositor keeps it within the work
    // area, which Wayland does not tell us), with the screen height it was learnt on: asking for
    // more again would only start a resize tug of war. A height we asked for ourselves coming
    // back late is no such limit.
    std::vector<int> m_heightsAsked;
    int m_heightAllowed = 0;
    int m_heightAllowedOn = 0;

    QWidget *m_column = nullptr;
    PageStack *m_route = nullptr;
    QWidget *m_tabsPage = nullptr;
    QWidget *m_header = nullptr;
    ThemedLabel *m_updatedLabel = nullptr;
    ThemedLabel *m_badgeLabel = nullptr;
    QWidget *m_tabBar = nullptr;
    QList<TabButton *> m_tabButtons;
    PageStack *m_tabScreens = nullptr;
    // Indexed like allAppTabs; null until the tab was first shown.
    QList<QWidget *> m_builtTabScreens;
    SettingsScreen *m_settings = nullptr;
    AlertsScreen *m_alerts = nullptr;
    SymbolButton *m_alertsButton = nullptr;
    SymbolButton *m_settingsButton = nullptr;
    SymbolButton *m_quitButton = nullptr;
    OverlayBackdrop *m_loadingOverlay = nullptr;
    OverlayBackdrop *m_feedbackOverlay = nullptr;
    FeedbackPromptView *m_feedbackPrompt = nullptr;
};

} // namespace quillmere
