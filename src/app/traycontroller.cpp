#include "app/traycontroller.h"

#include "core/state/appstate.h"
#include "core/state/menubarlabel.h"
#include "core/state/recentalerts.h"
#include "core/util/clock.h"
#include "platform/tray/statusnotifieritem.h"
#include "platform/tray/trayiconrenderer.h"
#include "ui/style/symbols.h"

#include <QIcon>
#include <QLocale>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace quillmere {

namespace {

// Panels that show no label (KDE Plasma, waybar) still see the plane while flying.
const QString flyingSymbol = QStringLiteral("airplane");

QList<QImage> renderTrayImages(const QString &symbol) {
    const QString glyph = symbolGlyph(symbol);
    const char32_t codePoint = glyph.isEmpty() ? U'?' : glyph.toUcs4().value(0);
    const auto style = symbolIsOutlined(symbol) ? TrayIconRenderer::GlyphStyle::Outlined
                                                : TrayIconRenderer::GlyphStyle::Filled;
    return TrayIconRenderer::renderSymbol(codePoint, style);
}

} // namespace

TrayController::TrayController(AppState &state, StatusNotifierItem *item, QSystemTrayIcon *fallback,
                               QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_item(item)
    , m_fallback(fallback) {
    // Once per outcome, after every field (the countdown too) is in place.
    connect(&state, &AppState::menuBarContentChanged, this, &TrayController::refresh);
    // The tooltip follows the reply and the error, not the ticking countdown.
    connect(&state, &AppState::dataChanged, this, &TrayController::refreshToolTip);
    connect(&state, &AppState::errorMsgChanged, this, &TrayController::refreshToolTip);
    // The last alert's age moves on with each reply, changed or not.
    connect(&state, &AppState::lastUpdatedChanged, this, &TrayController::refreshToolTip);
    if (m_item) {
        connect(m_item, &StatusNotifierItem::activated, this, &TrayController::activated);
        connect(m_item->menu(), &TrayMenu::triggered, this, &TrayController::trigger);
        // Hosts that do not draw the exported menu ask us to show one.
        connect(m_item, &StatusNotifierItem::contextMenuRequested, this,
                [this](QPoint position) { ensureContextMenu().popup(position); });
    }
    if (m_fallback) {
        m_fallback->setContextMenu(&ensureContextMenu());
        connect(m_fallback, &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) {
                    if (reason == QSystemTrayIcon::Trigger ||
                        reason == QSystemTrayIcon::DoubleClick)
                        Q_EMIT activated(m_fallback->geometry().center());
                });
    }
    refresh();
    refreshToolTip();
}

TrayController::~TrayController() {
    if (m_fallback)
        m_fallback->setContextMenu(nullptr);
}

QMenu &TrayController::ensureContextMenu() {
    if (m_contextMenu)
        return *m_contextMenu;
    m_contextMenu = std::make_unique<QMenu>();
    for (const TrayMenu::Entry &entry : TrayMenu::entries()) {
        if (!entry.action) {
            m_contextMenu->addSeparator();
            continue;
        }
        const TrayMenu::Action action = *entry.action;
        QAction *menuAction = m_contextMenu->addAction(entry.label);
        connect(menuAction, &QAction::triggered, this, [this, action] { trigger(action); });
    }
    return *m_contextMenu;
}

void TrayController::trigger(TrayMenu::Action action) {
    switch (action) {
    case TrayMenu::Action::openPanel:
        Q_EMIT openPanelRequested();
        return;
    case TrayMenu::Action::recentAlerts:
        Q_EMIT recentAlertsRequested();
        return;
    case TrayMenu::Action::refreshNow:
        Q_EMIT refreshRequested();
        return;
    case TrayMenu::Action::openSettings:
        Q_EMIT settingsRequested();
        return;
    case TrayMenu::Action::quit:
        Q_EMIT quitRequested();
        return;
    }
}

void TrayController::refresh() {
    const MenuBarContent &content = m_state.menuBarContent();
    const QString text = content.text.value_or(QString());
    setIconSymbol(content.text ? flyingSymbol : content.symbol.value_or(QStringLiteral("bolt")));
    if (m_item)
        m_item->setAccessibleDescription(
            spokenTrayText(m_state.data(), m_state.travelSecondsRemaining()));
    if (text == m_text)
        return;
    m_text = text;
    if (m_item)
        m_item->setLabel(labelBesideIcon(text));
    refreshClassicToolTip();
}

void TrayController::followRecentAlerts(const RecentAlerts &recent, const Clock &clock) {
    m_recent = &recent;
    m_clock = &clock;
    connect(&recent, &RecentAlerts::changed, this, &TrayController::refreshToolTip);
    refreshToolTip();
}

void TrayController::refreshToolTip() {
    const QString lastAlert =
        m_recent && m_clock ? lastAlertLine(m_recent->entries(), m_clock->now()) : QString();
    m_toolTip = trayToolTip(m_state.data(), m_state.errorMsg(), QLocale(), lastAlert);
    // Panels that show no label (Plasma, waybar) learn where and when from the tooltip.
    if (m_item)
        m_item->setToolTip(m_toolTip.title, m_toolTip.description);
    refreshClassicToolTip();
}

void TrayController::refreshClassicToolTip() {
    if (!m_fallback)
        return;
    // The classic icon has no label: its tooltip also carries the countdown.
    const QString summary = m_toolTip.text();
    m_fallback->setToolTip(m_text.isEmpty() ? summary : m_text + QLatin1Char('\n') + summary);
}

void TrayController::setIconSymbol(const QString &symbol) {
    if (symbol == m_iconSymbol)
        return;
    m_iconSymbol = symbol;
    if (m_item)
        m_item->setIconSource([symbol] { return renderTrayImages(symbol); },
                              spokenTrayText(m_state.data(), m_state.travelSecondsRemaining()));
    if (m_fallback) {
        QIcon icon;
        for (const QImage &image : renderTrayImages(symbol))
            icon.addPixmap(QPixmap::fromImage(image));
        m_fallback->setIcon(icon);
    }
}

} // namespace quillmere
