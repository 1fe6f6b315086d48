#pragma once

#include "ui/screens/screencontext.h"

#include <QList>
#include <QWidget>

class QGridLayout;
class QStackedWidget;
class QVBoxLayout;

namespace quillmere {

class BusyIndicator;
class ChainView;
class CooldownItem;
class EventsView;
class FitScrollArea;
class LiveCooldownItem;
class ProgressBarView;
class RoundedPanel;
class StatusBadgesView;
class SymbolButton;
class ThemedLabel;

// The first tab: the player's state from the last poll, section by section, each shown only
// when its data is there. Every change updates the sections in place. The sections most polls
// have nothing for (an error, hospital or jail, a chain, a flight, unread mail) are built the
// first time they have something to show.
class StatusScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StatusScreen)
public:
    explicit StatusScreen(const ScreenContext &context, QWidget *parent = nullptr);

    FitScrollArea *scrollArea() const { return m_scroll; }
    // What screen readers call a quick link: "Travel quick link".
    static QString quickLinkAccessibleName(const QString &name);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildBars();
    QWidget *buildCooldowns();
    QWidget *buildQuickLinks();
    QWidget &errorRow();
    StatusBadgesView &badges();
    ChainView &chain();
    RoundedPanel &travelCard();
    QWidget &staticCooldownRow();
    SymbolButton &messagesButton();

    void scheduleSync();
    void sync();
    void syncHeader();
    void syncLoading();
    void syncError();
    void syncTravelCountdown();
    void syncQuickLinks();
    // When the shown data arrived: the anchor of every countdown.
    QDateTime fetchTime() const;

    ScreenContext m_context;
    bool m_syncPending = false;
    FitScrollArea *m_scroll = nullptr;

    ThemedLabel *m_nameLabel = nullptr;
    ThemedLabel *m_idLabel = nullptr;
    ThemedLabel *m_fallbackTitle = nullptr;
    QWidget *m_nameBlock = nullptr;
    SymbolButton *m_refreshButton = nullptr;
    BusyIndicator *m_spinner = nullptr;

    // Where the sections built on demand go; an empty slot takes neither room nor spacing.
    QVBoxLayout *m_errorSlot = nullptr;
    QVBoxLayout *m_badgesSlot = nullptr;
    QVBoxLayout *m_chainSlot = nullptr;
    QVBoxLayout *m_travelSlot = nullptr;
    QVBoxLayout *m_messagesSlot = nullptr;
    QVBoxLayout *m_cooldownColumn = nullptr;

    QWidget *m_errorRow = nullptr;
    ThemedLabel *m_errorLabel = nullptr;
    StatusBadgesView *m_badges = nullptr;
    ChainView *m_chain = nullptr;

    RoundedPanel *m_travelCard = nullptr;
    ThemedLabel *m_travelTitle = nullptr;
    QWidget *m_travelArrivalRow = nullptr;
    ThemedLabel *m_travelCountdown = nullptr;

    QWidget *m_bars = nullptr;
    QList<ProgressBarView *> m_barViews;

    QWidget *m_cooldowns = nullptr;
    QWidget *m_staticCooldownRow = nullptr;
    QWidget *m_liveCooldownRow = nullptr;
    QList<CooldownItem *> m_staticCooldowns;
    QList<LiveCooldownItem *> m_liveCooldowns;

    SymbolButton *m_messagesButton = nullptr;
    EventsView *m_events = nullptr;

    QGridLayout *m_linksGrid = nullptr;
    QList<SymbolButton *> m_linkButtons;
};

} // namespace quillmere
