#include "ui/screens/alertsscreen.h"

#include "core/services/urlopener.h"
#include "core/state/appstate.h"
#include "core/state/recentalerts.h"
#include "core/util/clock.h"
#include "ui/screens/accountscreenparts.h"
#include "ui/widgets/accessiblevalue.h"
#include "ui/widgets/card.h"
#include "ui/widgets/livetick.h"
#include "ui/widgets/recentalertrow.h"
#include "ui/widgets/symbolbutton.h"
#include "ui/widgets/themedlabel.h"
#include "ui/widgets/upcomingrow.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quillmere {

namespace {

QWidget *listWidget(const QString &name, const QString &objectName, QWidget *parent,
                    QVBoxLayout **layout) {
    auto *list = new QWidget(parent);
    list->setObjectName(objectName);
    makeValueAccessible(*list, QAccessible::List);
    list->setAccessibleName(name);
    *layout = new QVBoxLayout(list);
    (*layout)->setContentsMargins(0, 0, 0, 0);
    (*layout)->setSpacing(6);
    return list;
}

} // namespace

AlertsScreen::AlertsScreen(const ScreenContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context) {
    setObjectName(QStringLiteral("alertsScreen"));
    QVBoxLayout *column = accountScreenColumn(this);

    auto *upcoming =
        new Card(QStringLiteral("clock"), QStringLiteral("Up Next"), NamedColor::blue, this);
    upcoming->setObjectName(QStringLiteral("upNextCardWidget"));
    m_upcomingList = listWidget(QStringLiteral("Up Next"), QStringLiteral("upNextListWidget"),
                                upcoming, &m_upcomingLayout);
    upcoming->contentLayout()->addWidget(m_upcomingList);
    column->addWidget(upcoming);

    auto *recent =
        new Card(QStringLiteral("bell.fill"), QStringLiteral("Recent"), NamedColor::orange, this);
    recent->setObjectName(QStringLiteral("recentCardWidget"));
    m_clearButton = new SymbolButton(QStringLiteral("Clear"), recent->header());
    m_clearButton->setObjectName(QStringLiteral("clearRecentButton"));
    m_clearButton->setFontRole(FontRole::caption2);
    m_clearButton->setTextColor(NamedColor::accent);
    m_clearButton->setFocusPolicy(Qt::TabFocus);
    m_clearButton->setAccessibleName(QStringLiteral("Clear"));
    m_clearButton->setAccessibleDescription(QStringLiteral("Empties the list of recent alerts"));
    recent->header()->layout()->addWidget(m_clearButton);
    m_noRecent = new ThemedLabel(QStringLiteral("No alerts yet"), FontRole::caption,
                                 NamedColor::secondary, recent);
    m_noRecent->setObjectName(QStringLiteral("noRecentAlertsLabel"));
    recent->contentLayout()->addWidget(m_noRecent);
    m_recentList = listWidget(QStringLiteral("Recent"), QStringLiteral("recentListWidget"), recent,
                              &m_recentLayout);
    recent->contentLayout()->addWidget(m_recentList);
    column->addWidget(recent);
    column->addStretch(1);

    if (m_context.recentAlerts) {
        RecentAlerts *alerts = m_context.recentAlerts;
        connect(m_clearButton, &SymbolButton::clicked, this, [alerts] { alerts->clear(); });
        connect(alerts, &RecentAlerts::changed, this,
                [this] { showRecent(m_context.clock.now()); });
    }
    const auto again = [this] { showUpcoming(m_context.clock.now()); };
    connect(&m_context.state, &AppState::dataChanged, this, again);
    connect(&m_context.state, &AppState::moneyDataChanged, this, again);
    connect(&m_context.state, &AppState::lastFetchTimeChanged, this, again);

    // The reset at midnight is always ahead and ages always grow: it ticks whenever shown.
    m_live = new LiveTick(*this, m_context.tick, [this](const QDateTime &now) { tick(now); });
    m_live->setWanted(true);

    const QDateTime now = m_context.clock.now();
    showUpcoming(now);
    showRecent(now);
}

bool AlertsScreen::isTicking() const {
    return m_live->isSubscribed();
}

void AlertsScreen::tick(const QDateTime &now) {
    showUpcoming(now);
    for (RecentAlertRow *row : std::as_const(m_recentRows))
        row->showAge(now);
}

void AlertsScreen::showUpcoming(const QDateTime &now) {
    const AppState &state = m_context.state;
    const QList<UpcomingCountdown> list =
        upcomingCountdowns(state.data(), state.moneyData(), state.lastFetchTime(), now);
    // Rows are kept and refilled: only a change in their number adds or removes any.
    while (m_upcomingRows.size() > list.size())
        delete m_upcomingRows.takeLast();
    while (m_upcomingRows.size() < list.size()) {
        auto *row = new UpcomingRow(m_upcomingList);
        row->setObjectName(QStringLiteral("upcomingRowWidget"));
        m_upcomingLayout->addWidget(row);
        m_upcomingRows.append(row);
    }
    for (qsizetype i = 0; i < list.size(); ++i) {
        UpcomingRow *row = m_upcomingRows.at(i);
        if (row->countdown() == list.at(i))
            row->showTimeLeft(now);
        else
            row->setCountdown(list.at(i), now);
    }
}

void AlertsScreen::showRecent(const QDateTime &now) {
    const QList<RecentAlert> none;
    const QList<RecentAlert> &alerts =
        m_context.recentAlerts ? m_context.recentAlerts->entries() : none;
    while (m_recentRows.size() > alerts.size())
        delete m_recentRows.takeLast();
    while (m_recentRows.size() < alerts.size()) {
        auto *row = new RecentAlertRow(m_recentList);
        row->setObjectName(QStringLiteral("recentAlertRowWidget"));
        connect(row, &RecentAlertRow::clicked, this, [this, row] {
            if (row->alert().page.isValid())
                m_context.opener.open(row->alert().page);
        });
        m_recentLayout->addWidget(row);
        m_recentRows.append(row);
    }
    for (qsizetype i = 0; i < alerts.size(); ++i)
        m_recentRows.at(i)->setAlert(alerts.at(i), now);
    m_noRecent->setVisible(alerts.isEmpty());
    m_recentList->setVisible(!alerts.isEmpty());
    m_clearButton->setEnabled(!alerts.isEmpty());
}

} // namespace quillmere
